// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/features/navigator/navigator_anatomy.h"
#include "app/features/navigator/navigator_picture.h"
#include "app/features/navigator/navigator_view.h"
#include "app/features/search_list/search_list_controller.h"
#include "app/features/settings/settings_view.h"
#include "app/shared/views/image_map.h"
#include "app/utils/constants.h"
#include "app/utils/theme.h"
#include "support/workspace_screen.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qly;

namespace {

// The index found here doubles as the page number given to jumpTo and page, so pages and images
// must stay in the same order. An unknown name gives -1, which the callers pass on unchecked; the
// names they use have to match imageName exactly, capitals included, as in "Skeletal" beside
// "nervous".
int pageOf(const QString &imageName)
{
    const auto &images = navigatorViewImages();
    for (int i = 0; i < images.size(); ++i)
        if (images.at(i).imageName() == imageName)
            return i;
    return -1;
}

// Each call builds a new loader over the built asset directory, so pictures made from it share no
// loader with one another. The shared pointer lets a picture keep its loader after the calling
// expression ends.
std::shared_ptr<AssetLoader> assets()
{
    return std::make_shared<AssetLoader>(test::buildAssetDirectory());
}

// The picture of one navigator page, alone in a window of the given size.
struct LonePicture {
    // onTap may be left empty by a test that presses nothing. It is moved into the picture, so the
    // caller's argument is spent.
    LonePicture(const NavigatorViewImage &image, QSize size, std::function<void(int)> onTap = {})
        : picture(assets(), image, std::move(onTap))
    {
        // The size is set before show so that the first layout already has the final size, and the
        // pending events are run before the constructor returns so that a grab straight afterwards
        // sees the settled widget.
        picture.resize(size);
        picture.show();
        QApplication::processEvents();
    }
    NavigatorPicture picture;
};

} // namespace

// What each label points at: an organ of the drawings by its UBERON id, or, for a part they do
// not hold, a mark drawn on the body where that part lies.
TEST(NavigatorAnatomy, EveryLeaderEndsOnTheOrganItsLabelNames)
{
    // A row is found by picture and term together, because a term alone is not unique: "Esophagus"
    // stands in both the digestive and the respiratory picture. Terms must be spelled exactly as
    // the region data spells them, so "Galbladder" and "Laryx" are keys here and correcting one on
    // this side alone would lose its row. figure picks which body of the drawing is asked; rows
    // that leave it out ask figure 0.
    const struct {
        const char *picture;
        const char *term;
        const char *organ; // nullptr: a mark on the body
        int figure = 0;
    } table[] = {
        {"da_vince", "Muscular", "UBERON_0001103"},              // diaphragm
        {"da_vince", "Skeletal", nullptr},                       // the skull
        {"da_vince", "Nervous System", "UBERON_0000955", 1},     // brain
        {"da_vince", "Digestive System", "UBERON_0000945"},      // stomach
        {"da_vince", "Respiratory System", "UBERON_0002048", 1}, // lung
        {"da_vince", "Reproductive", "UBERON_0000995", 1},       // uterus
        {"da_vince", "Immune System", "UBERON_0000029"},         // lymph node
        {"da_vince", "Urinary System", "UBERON_0001255", 1},     // urinary bladder
        {"da_vince", "Cardiovascular System", "UBERON_0000948"}, // heart
        {"digestive", "Esophagus", "UBERON_0001043"},
        {"digestive", "Stomach", "UBERON_0000945"},
        {"digestive", "Large Intestine", "UBERON_0001155"}, // colon
        {"digestive", "Anus", nullptr},
        {"digestive", "Rectum", "UBERON_0001052"},
        {"digestive", "Small Intestine", "UBERON_0002108"},
        {"digestive", "Galbladder", "UBERON_0002110"},
        {"Muscular", "Shoulder", nullptr},
        {"Muscular", "Forearm", nullptr},
        {"Muscular", "Thigh", nullptr},
        {"Muscular", "Calve", nullptr},
        {"Muscular", "Chest", nullptr},
        {"Muscular", "Abs", nullptr},
        {"Muscular", "Biceps", nullptr},
        {"Muscular", "Neck", nullptr},
        {"Skeletal", "Vertebrae", nullptr},
        {"Skeletal", "Scapula", nullptr},
        {"Skeletal", "Coccyx", nullptr},
        {"Skeletal", "Patella", nullptr},
        {"Skeletal", "Tibia", "UBERON_00024818"}, // the shin's bone
        {"Skeletal", "Fibula", nullptr},
        {"Skeletal", "Femur", "UBERON_0002371"}, // the thigh bone's marrow
        {"Skeletal", "Pelvis", nullptr},
        {"Skeletal", "Radius", nullptr},
        {"Skeletal", "Rib Cage", nullptr},
        {"Skeletal", "Cranium", nullptr},
        {"nervous", "Intercostal Nerve", "UBERON_0001021"},
        {"nervous", "Subcostal Nerve", "UBERON_0001021"},
        {"nervous", "Lumbar Plexus", "UBERON_0001021"},
        {"nervous", "Sacral Plexus", "UBERON_0001021"},
        {"nervous", "Sciatic Nerve", "UBERON_0001021"},
        {"nervous", "Pudendal Nerve", "UBERON_0001021"},
        {"nervous", "Femoral Nerve", "UBERON_0001021"},
        {"nervous", "Saphenous Nerve", "UBERON_0001021"},
        {"nervous", "Tibial Nerve", "UBERON_0001021"},
        {"nervous", "Superfcial Nerve", "UBERON_0001021"},
        {"nervous", "Deep Peroneal Nerve", "UBERON_0001021"},
        {"nervous", "Common Peroneal Nerve", "UBERON_0001021"},
        {"nervous", "Ulnar Nerve", "UBERON_0001021"},
        {"nervous", "Obturator Nerve", "UBERON_0001021"},
        {"nervous", "Genitofemoral Nerve", "UBERON_0001021"},
        {"nervous", "Iliohypogastric Nerve", "UBERON_0001021"},
        {"nervous", "Median Nerve", "UBERON_0001021"},
        {"nervous", "Radial Nerve", "UBERON_0001021"},
        {"nervous", "Musculocutaneous Nerve", "UBERON_0001021"},
        {"nervous", "Brachial Plexus", "UBERON_0001021"},
        {"nervous", "Muscular Brenches", "UBERON_0001021"},
        {"nervous", "Brain", "UBERON_0000955"},
        {"nervous", "Celebellum", "UBERON_0002037"},
        {"nervous", "Spinal Cord", "UBERON_0002240"},
        {"respiratory", "Pharynx", "UBERON_0000341"}, // throat
        {"respiratory", "Sinuses", nullptr},
        {"respiratory", "Lungs", "UBERON_0002048"},
        {"respiratory", "Braonchi", "UBERON_0002185"},
        {"respiratory", "Esophagus", "UBERON_0001043"},
        {"respiratory", "Nose", "UBERON_0000004"},
        {"respiratory", "Laryx", nullptr},
        {"respiratory", "Trachea", "UBERON_0003126"},
        {"reproductive", "Ovary", "UBERON_0000992"},
        {"reproductive", "Fallopian Tube", "UBERON_0003889"},
        {"reproductive", "Uterus", "UBERON_0000995"},
        {"reproductive", "Cervix", "UBERON_0000002"},
        {"reproductive", "Vagina", "UBERON_0000996"},
        {"urinary", "Bladder", "UBERON_0001255"},
        {"urinary", "Urethra", nullptr},
        {"urinary", "Ureter", nullptr},
        {"urinary", "Prostate", "UBERON_0002367"},
        {"urinary", "Kidney", "UBERON_0002113"},
        {"immune", "Liver", "UBERON_0002107"},
        {"immune", "Spleen", "UBERON_0002106"},
        {"immune", "Thymus", nullptr},
        {"immune", "Tonsils", "UBERON_0002372"},
        {"cardiovascular", "Arch of Aorta", "UBERON_0000947"},
        {"cardiovascular", "Abdominal Aorta", "UBERON_0000947"},
        {"cardiovascular", "Pulmonary Circuit", "UBERON_0002048"}, // the lungs' circuit
        {"cardiovascular", "Superior Vena Cava", nullptr},
        {"cardiovascular", "Inferior Vena Cava", nullptr},
        {"cardiovascular", "Heart", "UBERON_0000948"},
    };
    // Counts the labels that found a row, so that a shrunken image list cannot let the test pass
    // by looping over less.
    int checked = 0;
    for (const NavigatorViewImage &image : navigatorViewImages()) {
        // The anatomy is built from the image's id and size without a widget, so the points
        // compared below are in the image's own coordinates and need no scaling.
        AnatomyPicture picture(assets(), image.imageId(), image.imageSize());
        ASSERT_TRUE(picture.isReady()) << image.imageName().toStdString();
        // One anchor per region is what lets the same index i name a region, its leader and its
        // mark below. A mismatch ends the test here, before any index is used against the wrong
        // list.
        ASSERT_EQ(picture.scene().anchors.size(), image.regions().size()) << image.imageName().toStdString();
        const QRectF frame(QPointF(0, 0), QSizeF(image.imageSize()));
        for (int i = 0; i < image.regions().size(); ++i) {
            const QString term = image.regions().at(i).searchTerm();
            const auto row = std::find_if(std::begin(table), std::end(table), [&](const auto &r) {
                return image.imageName() == QLatin1String(r.picture) && term == QLatin1String(r.term);
            });
            // This has to stop the test, since row is dereferenced further down and the end of the
            // table is no row.
            ASSERT_NE(row, std::end(table)) << "no row for " << term.toStdString();
            ++checked;
            const QPointF end = picture.leaderEnd(i);
            const std::string where = image.imageName().toStdString() + " / " + term.toStdString();
            EXPECT_TRUE(frame.contains(end)) << where << ": the leader leaves the picture";
            // An organ row demands that no mark was drawn and that the leader ends within that
            // organ's shape; a row with nullptr demands the opposite, a mark, and that it lies on
            // the body. A label that changes from one kind to the other therefore fails until its
            // row is changed too.
            if (row->organ) {
                EXPECT_FALSE(picture.hasMark(i)) << where;
                EXPECT_TRUE(picture.organContains(row->figure, QString::fromLatin1(row->organ), end))
                    << where << ": the leader ends at (" << end.x() << ", " << end.y() << "), off " << row->organ;
            } else {
                EXPECT_TRUE(picture.hasMark(i)) << where;
                EXPECT_TRUE(picture.bodyContains(row->figure, end)) << where << ": the mark is off the body";
            }
            // The organ under the leader's end is the label's own: a click there opens what the label opens.
            EXPECT_EQ(picture.labelOfOrganAt(end), i) << where;
        }
    }
    // The sum of the rows by picture: 9 + 7 + 8 + 11 + 24 + 8 + 5 + 5 + 4 + 6 = 87. A label
    // removed from the data leaves its row unmatched without any other failure, and this count is
    // what notices it. Adding a label needs a new row and a higher number here.
    EXPECT_EQ(checked, 87);
}

// The pictures are written out for a person to look at; the test itself fails only when a file
// cannot be saved. The theme is part of each file name, so the dark run does not overwrite the
// light one.
TEST(NavigatorAnatomy, ScreenshotsOfEveryPictureInBothThemes)
{
    for (bool dark : {false, true}) {
        // The theme is application-wide state. It is chosen first and applied second, and both
        // come before the picture is built so that it is drawn in the right colours from the
        // start.
        AppTheme::setDark(dark);
        AppTheme::applyTo(*qApp);
        for (const NavigatorViewImage &image : navigatorViewImages()) {
            LonePicture lone(image, QSize(1100, 760));
            // The picture stands alone here, with no parent to paint behind it, so it is given the
            // theme's palette and told to fill its own background before the grab.
            lone.picture.setPalette(AppTheme::palette());
            lone.picture.setAutoFillBackground(true);
            const QImage shot = lone.picture.grab().toImage();
            EXPECT_TRUE(shot.save(test::screenshotPath(
                QStringLiteral("navigator_%1_%2.png").arg(image.imageName().toLower(), dark ? "dark" : "light"))));
        }
    }
    // The light theme is put back because later tests in the same process read colours from the
    // shared scheme.
    AppTheme::setDark(false);
    AppTheme::applyTo(*qApp);
}

namespace {
// Starts the whole workspace at the given size and finds the navigator inside it, so a test can go
// through the real search and home state rather than a lone widget.
struct NavigatorScreen : test::ShippedWorkspace {
    explicit NavigatorScreen(QSize size = {1280, 800}) : test::ShippedWorkspace(size)
    {
        // The base class has a member called view as well, which the field below hides, hence the
        // qualified name. findChild gives null when the body holds no navigator.
        view = this->test::ShippedWorkspace::view->body()->findChild<NavigatorView *>();
    }
    // Jumps straight to the page and runs the pending events, so the returned picture is laid out
    // before its boxes are read or it is clicked. The page keeps ownership of the picture.
    NavigatorPicture *show(const QString &imageName)
    {
        navigatorView()->jumpTo(pageOf(imageName));
        QApplication::processEvents();
        return navigatorView()->page(pageOf(imageName))->picture();
    }
    NavigatorView *navigatorView() const { return view; }
    // A search that has no query yet reads as an empty string, which is why a test can compare
    // with "" to say that nothing was searched.
    QString searched() const { return container.read(searchControllerProvider)->state().query().value_or(QString()); }
    NavigatorView *view = nullptr;
};

// The index of a region is also the index of its label: it is what labelBox, leaderEnd and
// highlighted use and what the tap callback receives. A term that is not on the picture gives -1.
int labelOf(const QString &imageName, const QString &term)
{
    const auto &regions = navigatorViewImages().at(pageOf(imageName)).regions();
    for (int i = 0; i < regions.size(); ++i)
        if (regions.at(i).searchTerm() == term)
            return i;
    return -1;
}
} // namespace

TEST(NavigatorPictureView, AtEightHundredBySixHundredEveryLabelIsAtLeastBodyTextHigh)
{
    NavigatorScreen s({800, 600});
    ASSERT_NE(s.navigatorView(), nullptr);
    const QFont body = QApplication::font();
    const double bodyHeight = QFontMetricsF(body).height();
    // Guards the comparisons below: with a missing or degenerate font the body height could be
    // close to nothing and every label would pass.
    ASSERT_GT(bodyHeight, 8);
    for (const NavigatorViewImage &image : navigatorViewImages()) {
        NavigatorPicture *picture = s.show(image.imageName());
        ASSERT_TRUE(picture->isVisible());
        // The part of the widget the drawing fills, in widget coordinates; its top left is the
        // offset needed further down to get from a widget point to a point of the picture.
        const QRect shown = picture->pictureRect();
        if (image.imageId() == 0) {
            EXPECT_LT(shown.width(), image.imageSize().width() / 2) << "the overview is shown well below its size";
        }
        const QFont label = picture->labelFont();
        // QFontInfo tells the size really used. QFont::pixelSize would give -1 for a font whose
        // size was set in points, and the comparison would mean nothing.
        EXPECT_GE(QFontInfo(label).pixelSize(), QFontInfo(body).pixelSize()) << image.imageName().toStdString();
        for (int i = 0; i < picture->labelCount(); ++i) {
            const QRectF box = picture->labelBox(i);
            const QString term = image.regions().at(i).searchTerm();
            EXPECT_GE(QFontMetricsF(label).height(), bodyHeight) << term.toStdString();
            EXPECT_GE(box.height(), QFontMetricsF(label).height()) << term.toStdString();
            EXPECT_GE(box.width(), QFontMetricsF(label).horizontalAdvance(term)) << term.toStdString() << ": cut";
            EXPECT_TRUE(QRectF(picture->rect()).contains(box)) << term.toStdString() << ": cut by the edge";
            for (QToolButton *arrow : {s.navigatorView()->previousButton(), s.navigatorView()->nextButton()}) {
                // The arrow's corner goes through global coordinates because the arrow and the
                // picture need not share a parent. The result is the rectangle the arrow covers,
                // in the same coordinates as the label boxes.
                const QRect covered(picture->mapFromGlobal(arrow->mapToGlobal(QPoint(0, 0))), arrow->size());
                EXPECT_FALSE(box.intersects(covered)) << term.toStdString() << " lies under an arrow";
            }
            // Comparing with the earlier labels alone tests each pair once; the 24 labels of the
            // nervous picture make 24 * 23 / 2 = 276 pairs.
            for (int j = 0; j < i; ++j)
                EXPECT_FALSE(box.intersects(picture->labelBox(j)))
                    << term.toStdString() << " covers " << image.regions().at(j).searchTerm().toStdString();
        }
        EXPECT_TRUE(picture->grab().save(
            test::screenshotPath(QStringLiteral("navigator_800x600_%1.png").arg(image.imageName().toLower()))));
    }
    // A label moved off its region to stay clear of the others still opens its own term.
    NavigatorPicture *nerves = s.show("nervous");
    const NavigatorViewImage &nervous = navigatorViewImages().at(pageOf("nervous"));
    int moved = 0;
    for (int i = 0; i < nerves->labelCount(); ++i) {
        const QPointF centre = nerves->labelBox(i).center();
        QList<QPolygonF> regions;
        for (const auto &region : nervous.regions())
            regions << QPolygonF(region.points());
        const QRect shown = nerves->pictureRect();
        // insideRegion takes a point measured from the picture's top left together with the shown
        // and the full size, so the widget offset is taken off first. With the picture starting at
        // (50, 20), a centre at (150, 120) is passed as (100, 100).
        if (insideRegion(centre - QPointF(shown.topLeft()), shown.size(), nervous.imageSize(), regions))
            continue; // over a region: that region's, as the data has it
        ++moved;
        // The terms within this picture differ, so a click that did nothing would leave the
        // previous label's term behind and fail the next line.
        QTest::mouseClick(nerves, Qt::LeftButton, {}, centre.toPoint());
        EXPECT_EQ(s.searched(), nervous.regions().at(i).searchTerm());
    }
    // Without a moved label the loop above would have clicked nothing and still passed.
    EXPECT_GT(moved, 0) << "at this size some labels leave their regions";

    // The labels are drawn, and at that size: the pixels of a label's box hold its text.
    NavigatorPicture *overview = s.show("da_vince");
    const QImage shot = overview->grab().toImage();
    EXPECT_TRUE(shot.save(test::screenshotPath("navigator_800x600.png")));
    // The box is drawn in by 4 at the sides and 3 at top and bottom, to keep its edge out of the
    // count of dark pixels.
    const QRect box = overview->labelBox(labelOf("da_vince", "Cardiovascular System")).toRect().adjusted(4, 3, -4, -3);
    // A pixel counts as text when it is darker than halfway between the text and the surface
    // colour: with lightness 30 and 250 the limit is 140. This supposes dark text on a light
    // surface, so it needs the light theme. The grab may hold more pixels than the widget has
    // units, so x and y are scaled; at twice the density, x = 100 reads column 200.
    int inked = 0;
    const QColor text = AppTheme::scheme().onSurface;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            inked += QColor(shot.pixel(x * shot.width() / overview->width(), y * shot.height() / overview->height()))
                         .lightness() < (text.lightness() + AppTheme::scheme().surface.lightness()) / 2;
    EXPECT_GT(inked, 100) << "the label's text is painted";
}

TEST(NavigatorPictureView, BackFromASystemReturnsToTheOverviewByKeyAndByMouse)
{
    NavigatorScreen s;
    NavigatorView *view = s.navigatorView();
    NavigatorPicture *skeleton = s.show("Skeletal");
    // Key events go to the focused widget in real use, so the picture takes the focus before the
    // key is sent.
    skeleton->setFocus();
    QTest::keyClick(skeleton, Qt::Key_Left, Qt::AltModifier);
    EXPECT_TRUE(view->isTurning()) << "Back turns the page as the arrows do";
    // The turn is animated, so the current page and the visibility of both pages are checked after
    // it has been run to its end.
    test::finishAnimations(view);
    EXPECT_EQ(view->currentPage(), 0);
    EXPECT_TRUE(view->page(0)->isVisible());
    EXPECT_FALSE(view->page(pageOf("Skeletal"))->isVisible());

    NavigatorPicture *lungs = s.show("respiratory");
    // The press lands in the middle of the picture, where a left click might meet something that
    // opens; the search staying empty shows that the button, not only the place, is looked at.
    QTest::mouseClick(lungs, Qt::BackButton, {}, lungs->rect().center());
    test::finishAnimations(view);
    EXPECT_EQ(view->currentPage(), 0);
    EXPECT_EQ(s.searched(), "") << "the back button is no press on a label";

    // On the overview, Back leaves the navigator where it is.
    NavigatorPicture *overview = view->page(0)->picture();
    overview->setFocus();
    QTest::keyClick(overview, Qt::Key_Left, Qt::AltModifier);
    QTest::mouseClick(overview, Qt::BackButton, {}, overview->rect().center());
    test::finishAnimations(view);
    EXPECT_EQ(view->currentPage(), 0);
}

TEST(NavigatorPictureView, HoveringALabelOrItsOrganLightsTheOrganAndAClickOnTheOrganOpensTheLabel)
{
    NavigatorScreen s;
    NavigatorPicture *digestive = s.show("digestive");
    const int stomach = labelOf("digestive", "Stomach");
    // leaderEnd is in image coordinates and the mouse works in widget coordinates; toLocal
    // converts between them for the size now shown.
    const QPointF onStomach = digestive->toLocal(digestive->anatomy().leaderEnd(stomach));
    const QPointF onLabel = digestive->toLocal(
        QPolygonF(navigatorViewImages().at(pageOf("digestive")).regions().at(stomach).points()).boundingRect().center());
    // Taken before the mouse moves, so that it holds the unlit stomach to compare with.
    const QImage before = digestive->grab().toImage();
    QTest::mouseMove(digestive, onLabel.toPoint());
    EXPECT_EQ(digestive->highlighted(), stomach);
    EXPECT_EQ(digestive->cursor().shape(), Qt::PointingHandCursor);
    const QImage lit = digestive->grab().toImage();
    // A point of the stomach away from the leader's dot, to see its colour change.
    const QPointF end = digestive->anatomy().leaderEnd(stomach);
    // Searches outwards from the leader's end in four directions, at distances 14, 16 and so on up
    // to 58, for a point in the stomach. The point 6 further on must be inside too, so the probe
    // does not sit on the outline, where colours blend. From (100, 100) the first try is (114,
    // 100) with (120, 100) behind it. A null point means nothing found yet.
    QPointF inside;
    for (int r = 14; r < 60 && inside.isNull(); r += 2)
        for (QPointF step : {QPointF(1, 0), QPointF(-1, 0), QPointF(0, 1), QPointF(0, -1)})
            if (inside.isNull() && digestive->anatomy().organContains(0, "UBERON_0000945", end + step * r) &&
                digestive->anatomy().organContains(0, "UBERON_0000945", end + step * (r + 6)))
                inside = end + step * r;
    ASSERT_FALSE(inside.isNull());
    // Grabbed images are in device pixels, so the widget position is scaled before a pixel is
    // read. The same probe serves both images because the widget keeps its size between the grabs.
    const double ratio = double(before.width()) / digestive->width();
    const QPoint probe = (digestive->toLocal(inside) * ratio).toPoint();
    EXPECT_NE(before.pixel(probe), lit.pixel(probe)) << "the stomach is drawn lit";
    EXPECT_EQ(QColor(lit.pixel(probe)).name(), AppTheme::scheme().primaryContainer.name())
        << "in the lit label's colour";

    // The mouse first goes to an empty corner and the light must go out; otherwise the next check
    // could pass on the highlight left over from the label.
    QTest::mouseMove(digestive, QPoint(2, 2));
    EXPECT_EQ(digestive->highlighted(), std::nullopt);
    QTest::mouseMove(digestive, onStomach.toPoint());
    EXPECT_EQ(digestive->highlighted(), stomach) << "hovering the organ itself lights it";

    // A click on the organ does what a click on its label does.
    QTest::mouseClick(digestive, Qt::LeftButton, {}, onStomach.toPoint());
    EXPECT_EQ(s.searched(), "Stomach");
    EXPECT_TRUE(s.home->state().sideMenuOpen);
    EXPECT_EQ(s.navigatorView()->currentPage(), pageOf("digestive"));

    // On the overview, the heart turns to the cardiovascular system, as its label does.
    NavigatorPicture *overview = s.show("da_vince");
    const int cardiovascular = labelOf("da_vince", "Cardiovascular System");
    QTest::mouseClick(overview, Qt::LeftButton, {},
                      overview->toLocal(overview->anatomy().leaderEnd(cardiovascular)).toPoint());
    EXPECT_EQ(s.searched(), "Cardiovascular System");
    EXPECT_EQ(s.navigatorView()->currentPage(), pageOf("cardiovascular"));
    // A click on the body away from every organ a label names does nothing.
    NavigatorPicture *heart = s.navigatorView()->page(pageOf("cardiovascular"))->picture();
    // The point is given in image coordinates. The search still holds the term from the overview,
    // and this page has no label of that name, so a press that opened something would have
    // replaced it.
    QTest::mouseClick(heart, Qt::LeftButton, {}, heart->toLocal(QPointF(380, 1100)).toPoint());
    EXPECT_EQ(s.searched(), "Cardiovascular System");
}

TEST(NavigatorPictureView, TheDrawingsAreCreditedBesideThePicturesAndInTheManual)
{
    NavigatorScreen s;
    // The overview and one system page stand for the rest.
    for (int page : {0, pageOf("nervous")}) {
        s.navigatorView()->jumpTo(page);
        QApplication::processEvents();
        QLabel *credit = s.navigatorView()->page(page)->credit();
        ASSERT_NE(credit, nullptr);
        EXPECT_TRUE(credit->isVisible());
        EXPECT_TRUE(credit->text().contains("Expression Atlas")) << credit->text().toStdString();
        EXPECT_TRUE(credit->text().contains("CC BY 4.0"));
        // QRect::bottom is top + height - 1, so a credit that starts directly below the picture
        // passes as well as one with a gap.
        EXPECT_GE(credit->geometry().top(), s.navigatorView()->page(page)->picture()->geometry().bottom())
            << "under the picture";
    }
    // The manual is built but not shown; its labels can be found by object name all the same, so
    // "manualCredits" must stay the name set in that view.
    UserManualView manual(s.container);
    auto *credits = manual.findChild<QLabel *>("manualCredits");
    ASSERT_NE(credits, nullptr);
    EXPECT_TRUE(credits->text().contains("Creative Commons Attribution 4.0 International"));
    EXPECT_TRUE(credits->text().contains("@ebi-gene-expression-group/anatomogram"));
}

TEST(NavigatorPictureView, WithoutItsDrawingsAPictureStillShowsAndAnswersItsLabels)
{
    // An asset folder without the anatomical drawings: the labels stay, over an empty picture.
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    const NavigatorViewImage &image = navigatorViewImages().at(pageOf("respiratory"));
    // Declared before the picture because the callback holds a reference to it: locals are
    // destroyed in reverse order, so the list outlives the picture that may write to it.
    QList<int> taps;
    NavigatorPicture picture(std::make_shared<AssetLoader>(empty.path()), image, [&](int i) { taps << i; });
    picture.resize(700, 700);
    picture.show();
    EXPECT_FALSE(picture.anatomy().isReady());
    EXPECT_FALSE(picture.grab().isNull());
    const int lungs = labelOf("respiratory", "Lungs");
    // The label is pressed at the middle of its region, taken from the image data, which does not
    // depend on the drawings being there.
    const QPointF centre = QPolygonF(image.regions().at(lungs).points()).boundingRect().center();
    QTest::mouseClick(&picture, Qt::LeftButton, {}, picture.toLocal(centre).toPoint());
    EXPECT_EQ(taps, QList<int>{lungs});
    // The list still holding the single earlier tap shows that this press added none.
    QTest::mouseClick(&picture, Qt::LeftButton, {}, picture.toLocal(QPointF(171, 450)).toPoint());
    EXPECT_EQ(taps, QList<int>{lungs}) << "no organ to press";
}

TEST(NavigatorPictureView, AThemeAppliedWhileShownRedrawsThePictureAndTheArrowsInItsColours)
{
    NavigatorScreen s;
    NavigatorPicture *digestive = s.show("digestive");
    // A point of the body away from every organ and label: the skin.
    const QPointF skin = digestive->toLocal(QPointF(230, 560));
    // Grabs the picture anew at each call, so the colour is that of the theme in force at that
    // moment. The skin point is scaled from widget units to the pixels of the grab.
    auto colourAt = [&] {
        const QImage shot = digestive->grab().toImage();
        return QColor(shot.pixel((skin * (double(shot.width()) / digestive->width())).toPoint()));
    };
    const QColor light = colourAt();
    AppTheme::setDark(true);
    AppTheme::applyTo(*qApp);
    QApplication::processEvents();
    const QColor dark = colourAt();
    // Copied while the dark theme is on, because the check comes after the light theme has been
    // put back and the button may have a new style sheet by then.
    const QString arrows = s.navigatorView()->nextButton()->styleSheet();
    AppTheme::setDark(false);
    AppTheme::applyTo(*qApp);
    QApplication::processEvents();
    // Lightness runs from 0 to 255. The limits of 150 and 110 leave a gap, so a body that kept one
    // colour in both themes fails at least one of the two checks.
    EXPECT_GT(light.lightness(), 150) << light.name().toStdString();
    EXPECT_LT(dark.lightness(), 110) << "the body is drawn anew in the dark theme's colours: "
                                     << dark.name().toStdString();
    EXPECT_TRUE(arrows.contains(surfaceTintColor(AppTheme::darkScheme()).name())) << arrows.toStdString();
    EXPECT_EQ(colourAt(), light) << "and back";
}
