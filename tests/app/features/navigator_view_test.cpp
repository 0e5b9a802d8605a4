// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/features/home/home_controller.h"
#include "app/features/home/home_view.h"
#include "app/features/navigator/navigator_picture.h"
#include "app/features/navigator/navigator_view.h"
#include "app/features/notes/notes_view.h"
#include "app/features/search_list/search_list_controller.h"
#include "app/features/search_list/search_list_service.h"
#include "app/shared/views/image_map.h"
#include "app/shared/views/route_stack.h"
#include "app/utils/event_bus.h"
#include "support/workspace_screen.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qly;

namespace {

// Finds a picture by its name. The position it returns also serves as the pager's page number,
// since the pages follow the order of the list. An unknown name gives -1, which at() does not
// accept, so callers must pass names the list holds.
int pageOf(const QString &imageName)
{
    const auto &images = navigatorViewImages();
    for (int i = 0; i < images.size(); ++i)
        if (images.at(i).imageName() == imageName)
            return i;
    return -1;
}

// Makes one polygon per region and keeps the regions' order, so an index that insideRegion or a
// tap reports can be used directly on image.regions().
QList<QPolygonF> polygons(const NavigatorViewImage &image)
{
    QList<QPolygonF> result;
    for (const auto &region : image.regions())
        result << QPolygonF(region.points());
    return result;
}

// The local point of a navigator picture that shows the given picture pixel.
QPoint localOf(NavigatorPicture *map, QPointF picture)
{
    return map->toLocal(picture).toPoint();
}

} // namespace

TEST(NavigatorData, PicturesRegionsAndTheirTextForms)
{
    const auto &images = navigatorViewImages();
    ASSERT_EQ(images.size(), 10);
    int regions = 0;
    // The sum pins the size of the whole data set; the label search test at the end counts its
    // loop against the same 87.
    for (const auto &image : images)
        regions += static_cast<int>(image.regions().size());
    EXPECT_EQ(regions, 87);
    EXPECT_EQ(images.at(0).imagePath(), "assets/navigator_images/da_vince.png");
    EXPECT_EQ(images.at(0).title(), std::nullopt);
    EXPECT_EQ(images.at(2).imagePath(), "assets/navigator_images/muscular.png");
    EXPECT_EQ(images.at(2).title(), "Muscular System");
    EXPECT_EQ(images.at(9).title(), "Cardiovascular System");
    // Pins the exact text form: whole coordinates print without decimals, and the search term
    // stands without quotes.
    EXPECT_EQ(
        images.at(0).regions().at(1).toString(),
        "NavigatorViewImagePoint(points: [Offset(228, 2), Offset(411, 1), Offset(413, 38), Offset(227, 43)], id: 1, "
        "searchTerm: Skeletal)");
    // A region may lack an id, and that must stay distinct from an id of 0.
    EXPECT_EQ(images.at(1).regions().at(0).id(), std::nullopt);
}

TEST(ImageMap, TheFirstRegionWinsAndEachAxisMapsByItsOwnRatio)
{
    // The hit is an index into the picture's regions, or nullopt where no region holds the pixel.
    // Where two regions overlap, the expected hit is the one listed first.
    const struct {
        const char *picture;
        QPointF pixel;
        std::optional<int> hit;
        const char *term;
    } cases[] = {
        {"respiratory", {260, 73}, 0, "Pharynx"},        // also inside "Sinuses"
        {"digestive", {760, 816}, 2, "Large Intestine"}, // also inside "Small Intestine"
        {"respiratory", {300, 400}, std::nullopt, ""},   // on the body, no label
        {"da_vince", {200, 100}, 0, "Muscular"},
    };
    for (const auto &c : cases) {
        const NavigatorViewImage &image = navigatorViewImages().at(pageOf(c.picture));
        // Passing the same size as shown size and picture size makes the mapping one to one, so
        // the table's pixels are tested unscaled.
        const QSizeF size = image.imageSize();
        EXPECT_EQ(insideRegion(c.pixel, size, size, polygons(image)), c.hit) << c.picture;
        // Without a hit there is no index to dereference, so the term is compared for hits alone.
        if (c.hit) {
            EXPECT_EQ(image.regions().at(*c.hit).searchTerm(), c.term);
        }
    }
    // Shown at half size, local (100, 50) is picture pixel (200, 100).
    const NavigatorViewImage &overview = navigatorViewImages().at(0);
    // QSizeF keeps the halves of an odd size; halving a QSize would round to whole pixels and
    // shift the ratio a little.
    EXPECT_EQ(insideRegion({100, 50}, QSizeF(overview.imageSize()) / 2, overview.imageSize(), polygons(overview)), 0);

    auto assets = std::make_shared<AssetLoader>(test::buildAssetDirectory());
    QList<int> taps;
    // The callback appends to taps by reference, so taps is declared before the map and outlives
    // it.
    ImageMap map(assets, overview.imagePath(), overview.imageSize(), polygons(overview),
                 QList<QColor>(9, Qt::transparent), [&](int i) { taps << i; });
    map.resize(overview.imageSize() / 2);
    EXPECT_FALSE(map.hasPicture()) << "read only when painted";
    // grab() renders the widget and so paints it without a window on screen. That first paint is
    // what loads the picture.
    map.grab();
    EXPECT_TRUE(map.hasPicture());
    map.show();
    // Press and release are sent apart, so that the cursor can be read between them: a hand while
    // the label is held, the arrow once it is let go.
    QTest::mousePress(&map, Qt::LeftButton, {}, QPoint(100, 50));
    EXPECT_EQ(map.state().cursor, Qt::PointingHandCursor);
    QTest::mouseRelease(&map, Qt::LeftButton, {}, QPoint(100, 50));
    EXPECT_EQ(map.state().cursor, Qt::ArrowCursor);
    QTest::mouseClick(&map, Qt::LeftButton, {}, QPoint(300, 300)); // the figure, not a label
    // The list holds exactly one entry: the press and release pair counts as a single tap on
    // region 0, and the later click on the figure adds nothing.
    EXPECT_EQ(taps, QList<int>{0}) << "a press on a label taps it; elsewhere nothing";
    EXPECT_EQ(ImageMap::shownSize({1279, 965}, {2000, 2000}), QSize(1279, 965)) << "never larger than the picture";
    // The width allows a factor of 500/1000 = 0.5 and the height 500/500 = 1. The smaller one
    // applies to both sides, giving 500 by 250 and keeping the proportions.
    EXPECT_EQ(ImageMap::shownSize({1000, 500}, {500, 500}), QSize(500, 250));
}

TEST(NavigatorView, LabelsSearchTurnToTheirSystemAndThePagerWrapsAround)
{
    test::ShippedWorkspace c;
    RouteStack &routeStack = c.routeStack;
    HomeView *home = c.view;
    auto *view = home->body()->findChild<NavigatorView *>();
    ASSERT_NE(view, nullptr) << "page 0 of the workspace";
    EXPECT_EQ(view->currentPage(), 0);

    // The arrows turn round the ends.
    view->previousButton()->click();
    // The turn has to finish before visibility is checked, because both the old and the new page
    // can be on screen while it runs.
    test::finishAnimations(view);
    // Going back from page 0 lands on 9, the last of ten pages; the next arrow then leads from 9
    // to 0.
    EXPECT_EQ(view->currentPage(), 9);
    view->nextButton()->click();
    test::finishAnimations(view);
    EXPECT_EQ(view->currentPage(), 0);
    EXPECT_TRUE(view->page(0)->isVisible());
    EXPECT_FALSE(view->page(9)->isVisible());

    // "Skeletal" on the overview: a search, the side bar, and the skeleton's page.
    NavigatorPicture *overview = view->page(0)->picture();
    EXPECT_EQ(overview->pictureRect().size(), ImageMap::shownSize({1279, 965}, overview->parentWidget()->size()))
        << "the picture is shown at its size or smaller, so a click lands on the label the reader sees";
    // Makes sure the picture really is scaled down here. At full size, a click that ignored the
    // scaling would pass as well.
    EXPECT_LT(overview->pictureRect().width(), 1279);
    // Pixel (320, 20) lies inside the Skeletal region, whose corners run from about (228, 2) to
    // (413, 38).
    const QPoint skeletal = localOf(overview, {320, 20});
    QTest::mouseClick(overview, Qt::LeftButton, {}, skeletal);
    // Read straight after the click, without waiting: the page number changes at once, even if the
    // turn is still being shown.
    EXPECT_EQ(view->currentPage(), 3);
    EXPECT_EQ(view->page(3)->title()->text(), "Skeletal System");
    EXPECT_EQ(c.home->state().navigationRailIndex, 1);
    EXPECT_TRUE(c.home->state().sideMenuOpen);
    EXPECT_EQ(c.container.read(searchControllerProvider)->state().query(), "Skeletal");

    // A label of a system searches its exact text and stays on its page.
    view->jumpTo(pageOf("respiratory"));
    NavigatorPicture *lungs = view->page(pageOf("respiratory"))->picture();
    QTest::mouseClick(lungs, Qt::LeftButton, {}, localOf(lungs, {248, 147}));
    // The query is the label's own spelling, passed on uncorrected. The topic is still found
    // because its text mentions that spelling, as the NavigatorContent test checks.
    EXPECT_EQ(c.container.read(searchControllerProvider)->state().query(), "Braonchi");
    EXPECT_EQ(view->currentPage(), pageOf("respiratory"));
    // Reads the state anew on each call, so waitUntil can poll it and both searches below can
    // share it.
    auto searched = [&] {
        return c.container.read(searchControllerProvider)->state().kind() == SearchListState::Kind::searched;
    };
    ASSERT_TRUE(test::waitUntil(searched, 5000));
    // The screenshot is taken once animations and pending work are done, so it shows the final
    // state and not a moment in between.
    test::finishAnimations(&routeStack);
    test::settle(10);
    EXPECT_TRUE(routeStack.grab().save(test::screenshotPath("navigator_system.png")));

    // A tap on a workspace tab brings the overview back.
    c.home->search("lung");
    ASSERT_TRUE(test::waitUntil(searched, 5000));
    c.home->openTopic(6);
    QTest::mouseClick(home->body()->tabBar()->tabs().at(0), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return view->currentPage() == 0; }));
    test::finishAnimations(&routeStack);
    test::settle(10);
    EXPECT_TRUE(routeStack.grab().save(test::screenshotPath("navigator_overview.png")));

    // The pages follow the window as it grows and shrinks, also while a topic's tab hides them.
    for (QSize size : {QSize(900, 600), QSize(1400, 900), QSize(1000, 700)}) {
        // Moving to the next tab hides the navigator during the resize, so its pages must catch up
        // when previousTab() shows them again.
        c.home->nextTab();
        test::finishAnimations(&routeStack);
        routeStack.resize(size);
        test::finishAnimations(&routeStack);
        c.home->previousTab();
        test::finishAnimations(&routeStack);
        QApplication::processEvents();
        ASSERT_TRUE(view->isVisible());
        // The viewport is the space a page really gets, without the scroll area's frame or scroll
        // bars. A page of just that width needs no sideways scrolling.
        const QWidget *room = view->findChild<QScrollArea *>()->viewport();
        EXPECT_EQ(view->page(0)->width(), room->width()) << size.width();
        EXPECT_EQ(overview->pictureRect().width(),
                  ImageMap::shownSize({1279, 965}, overview->parentWidget()->size()).width())
            << size.width();
    }
}

TEST(NavigatorContent, EveryLabelsSearchFindsThePartItNames)
{
    test::ShippedContent c;
    LocalDbSearchServiceImpl search(c.db);
    // The topic a label names, where its title is not the label itself.
    const QHash<QString, QString> named{
        {"Muscular", "Muscular Structure"},
        {"Skeletal", "Skeletal System"},
        {"Reproductive", "Reproductive System"},
        {"Urinary System", "Urogenital System"},
        {"Cardiovascular System", "Circulatory System"},
        {"Galbladder", "Gallbladder"},
        {"Calve", "Calf"},
        {"Chest", "Thorax"},
        {"Abs", "Abdominal"},
        {"Vertebrae", "Vertebra"},
        {"Superfcial Nerve", "Superficial Peroneal Nerve"},
        {"Muscular Brenches", "Muscular Branches"},
        {"Celebellum", "Cerebellum"},
        {"Pharynx", "Throat"},
        {"Sinuses", "Sinus"},
        {"Lungs", "Lung"},
        {"Braonchi", "Bronchus"},
        {"Laryx", "Larynx"},
        {"Prostate", "Prostate Gland"},
        {"Thymus", "Thymus Gland"},
        {"Tonsils", "Tonsil"},
        {"Arch of Aorta", "Aortic Arch"},
        {"Pulmonary Circuit", "Pulmonary Circulation"},
    };
    int regions = 0;
    for (const NavigatorViewImage &image : navigatorViewImages()) {
        for (const NavigatorViewImagePoint &region : image.regions()) {
            ++regions;
            const QString term = region.searchTerm();
            const QList<RawTopic> found = test::await(search.search(term));
            // A term without an entry in the table stands for itself, while "Pharynx" becomes
            // "Throat".
            const QString expected = named.value(term, term);
            // A topic whose title other topics share carries words that tell it apart: "Thorax (chest)".
            const bool among = std::any_of(found.begin(), found.end(), [&](const RawTopic &t) {
                // Any position in the results will do. The opening bracket after the title
                // matters: "Thorax (chest)" passes for "Thorax", but a longer title that merely
                // begins with the same word does not.
                return t.title().compare(expected, Qt::CaseInsensitive) == 0 ||
                       t.title().startsWith(expected + " (", Qt::CaseInsensitive);
            });
            EXPECT_TRUE(among) << term.toStdString() << " should find " << expected.toStdString() << " among "
                               << found.size() << " topics";
        }
    }
    // Proves that the loop visited every region; with an empty list the checks above would pass
    // without testing anything.
    EXPECT_EQ(regions, 87);
    // A label spelled otherwise than its topic is named in a side note of the topic.
    const DbRows bronchus = test::await(c.db->rawQuery("SELECT body FROM xenon_data WHERE title = 'Bronchus'"));
    ASSERT_EQ(bronchus.size(), 1);
    EXPECT_TRUE(bronchus.front().value("body").toString().contains(QString::fromUtf8(
        "On the navigator's Respiratory System picture this part is labelled \u201cBraonchi\u201d.")));
}

// A picture's title is in the large title style, as the Notes panel's and every other panel's.
TEST(NavigatorView, APicturesTitleHasTheLargeTitleStyleOfThePanels)
{
    test::ShippedWorkspace c;
    QList<QLabel *> titles;
    // Pages without a title are left out, so the check that follows makes sure at least one title
    // was collected.
    for (NavigatorImagePage *page : c.view->findChildren<NavigatorImagePage *>())
        if (page->title())
            titles << page->title();
    ASSERT_FALSE(titles.isEmpty());
    NotesSidebarHeader notes(c.container);
    // The label is picked by its text, so other labels in the header cannot be mistaken for the
    // title.
    QLabel *notesTitle = nullptr;
    for (QLabel *label : notes.findChildren<QLabel *>())
        if (label->text() == "Notes")
            notesTitle = label;
    ASSERT_NE(notesTitle, nullptr);
    for (QLabel *title : titles) {
        EXPECT_EQ(title->font().pixelSize(), notesTitle->font().pixelSize()) << title->text().toStdString();
        EXPECT_EQ(title->font().weight(), notesTitle->font().weight()) << title->text().toStdString();
        EXPECT_EQ(title->font().family(), notesTitle->font().family());
    }
}
