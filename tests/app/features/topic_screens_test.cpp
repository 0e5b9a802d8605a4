// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/features/html_view/desktop_html_view.h"
#include "app/features/html_view/html_view_controller.h"
#include "app/features/reference/reference_view.h"
#include "app/features/topic/topic_controller.h"
#include "app/features/topic/topic_service.h"
#include "app/features/topic/topic_view.h"
#include "app/shared/services/asset_loader.h"
#include "app/shared/services/local_db_p.h"
#include "app/shared/views/route_stack.h"
#include "app/utils/html_bounds.h"
#include "app/utils/html_document.h"
#include "app/utils/theme.h"
#include "support/content_fixture.h"
#include "support/test_support.h"

#include <QFile>
#include <QRegularExpression>
#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextFrame>
#include <QTextTable>
#include <QTextDocument>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qly;

namespace {

// A copy of the built content database, opened as the application opens it.
struct Library {
    Library()
    {
        // The database is opened before the container is built, because the override below takes
        // the opened object as its value.
        db = test::openContentDatabase(test::buildAssetDirectory() + "/radon0.12", dir.path());
        container = ProviderContainer(
            {test::closedServices(), localDbProvider.overrideWithValue(db),
             assetLoaderProvider.overrideWithValue(std::make_shared<AssetLoader>(test::buildAssetDirectory()))});
    }
    // Gives the lowest id when several topics share a title, and 0 when none has it: the first row
    // of an empty result is a default one, and its missing id converts to 0. The tests assert an
    // id above 0 before going on.
    qint64 topicId(const char *title)
    {
        const QVariantList args{QString::fromUtf8(title)};
        return test::await(db->rawQuery("SELECT id FROM xenon_data WHERE title = ? ORDER BY id", args))
            .value(0)
            .value("id")
            .toLongLong();
    }

    // Declared first so that it is destroyed last: the container and db let go of the database
    // before the directory with its files is removed.
    QTemporaryDir dir;
    std::shared_ptr<LocalDbSqliteImpl> db;
    ProviderContainer container;
};

// Link targets in order, a link split over several runs counted once.
QStringList collapse(const QStringList &targets)
{
    // Only neighbours are merged: 7, 7, 9, 7 becomes 7, 9, 7. Two separate links in a row to one
    // target also become one, so the expected list has to pass through here as well.
    QStringList result;
    for (const QString &target : targets)
        if (result.isEmpty() || result.last() != target)
            result << target;
    return result;
}

// What a shown page holds: its heading, its pictures and where its links go.
struct Shown {
    QImage shot;
    QString heading;
    int pictures = 0;
    QStringList links;
};

// Shows the topic in a window of its own and returns what was read from it by value, since the
// window ends with this call. The wait is an EXPECT because ASSERT cannot be used in a function
// that returns a value.
Shown showTopic(Library &library, qint64 id, const QString &file)
{
    RouteStack routeStack;
    routeStack.resize(900, 700);
    auto *view = new TopicView(library.container, id);
    routeStack.setHome(view);
    routeStack.show();
    EXPECT_TRUE(test::waitUntil([&] {
        return view->htmlView() && view->htmlView()->page() && !view->htmlView()->page()->renderedHtml().isEmpty();
    }));
    test::finishAnimations(view); // the text settles below the toolbar
    Shown shown;
    shown.shot = routeStack.grab().toImage();
    shown.shot.save(file);
    const QTextDocument *document = view->htmlView()->page()->browser()->document();
    shown.heading = document->begin().text();
    QStringList targets;
    // Goes through the paragraphs in document order, those in table cells included, and through
    // each one's fragments. A fragment is a run with a single format, so a link that is partly
    // bold gives two fragments with the same target.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat())
                ++shown.pictures;
            targets << format.anchorHref();
        }
    // Runs outside links were added as empty strings. They are dropped before merging, so 7,
    // empty, 7 ends as a single 7, just as two such links do in the list taken from the body.
    targets.removeAll(QString());
    shown.links = collapse(targets);
    return shown;
}

} // namespace

TEST(TopicScreens, ThreeRealTopicsAndAReferenceDialog)
{
    Library library;
    const qint64 plant = library.topicId("Apple (edible fruit)");
    const qint64 disease = library.topicId("Cirrhosis");
    ASSERT_GT(plant, 0);
    ASSERT_GT(disease, 0);
    for (const auto &[id, file] : {std::pair<qint64, QString>{plant, "topic_plant_food.png"},
                                   {30282, "topic_pathway.png"},
                                   {disease, "topic_disease.png"}}) {
        // Read through the service, apart from the view, as the yardstick for the page: its name
        // is the expected heading and its body gives the pictures and links to expect.
        const Topic topic = test::await(library.container.read(topicServiceProvider)->byId(id));
        const Shown shown = showTopic(library, id, file);
        EXPECT_EQ(shown.shot.width(), 900);
        EXPECT_EQ(shown.heading, topic.name()) << file.toStdString();
        static const QRegularExpression bullet(
            R"re(<span class="(bullet_black|bullet_green|bullet_red|bullet_inner|inner_bullet)">&nbsp;</span>)re");
        // A body with three bullet spans and one img tag must show four pictures. The pattern
        // takes in the whole span with its non-breaking space, so a span of the same class with
        // other content is not counted.
        EXPECT_EQ(shown.pictures, topic.body().count(bullet) + topic.body().count("<img"))
            << file.toStdString() << ": one picture per bullet and leading picture";
        QStringList expected;
        static const QRegularExpression href(R"re(href="([^"]*)")re");
        for (const auto &match : href.globalMatch(topic.body()))
            expected << match.captured(1);
        EXPECT_EQ(shown.links, collapse(expected)) << file.toStdString() << ": every link of the body, in order";
        // Two empty lists would be equal too, so the comparison above needs this to mean anything.
        EXPECT_FALSE(shown.links.isEmpty()) << file.toStdString();
    }

    RouteStack routeStack;
    routeStack.resize(900, 700);
    // A bare widget as home, so the only DesktopHtmlView the search below can find is the
    // dialog's.
    routeStack.setHome(new QWidget);
    routeStack.show();
    routeStack.pushDialog(new ReferenceView(library.container, 2), {});
    DesktopHtmlView *page = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        // Searched again at each poll, since the page may not exist when the wait begins. The
        // pointer found last is the one used afterwards.
        page = routeStack.findChild<DesktopHtmlView *>();
        return page && !page->renderedHtml().isEmpty();
    }));
    test::finishAnimations(&routeStack);
    routeStack.grab().save("reference_dialog.png");
    const Reference reference = test::await(library.container.read(topicServiceProvider)->referenceById(2));
    EXPECT_EQ(page->browser()->document()->begin().text(), reference.name());
    EXPECT_TRUE(page->isVisible());
}

namespace {

// The tables of a laid out document, nested ones included.
void collectTables(QTextFrame *frame, QList<QTextTable *> &tables)
{
    // childFrames gives direct children only, hence the recursion. It goes into frames that are
    // not tables as well, because a table can sit inside one; an outer table is listed before
    // those within it.
    for (QTextFrame *child : frame->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(child))
            tables << table;
        collectTables(child, tables);
    }
}

} // namespace

// Lays out each topic at a wide and a narrow size and compares the tables on the page with the
// stored body, then scrolls to a named passage for the screenshot.
TEST(TopicScreens, FoodAndNutrientTopicsShowTheirTablesAtEveryWidth)
{
    Library library;
    const struct {
        const char *title;
        const char *file;
        const char *scrollTo; // the part of the page the screenshot shows
    } topics[] = {
        {"Common Ginger", "topic_ginger", "Composition per 100 g of edible portion"},
        {"Indian Gooseberry", "topic_indian_gooseberry", "Names in the languages of India"},
        {"Vitamin C", "topic_vitamin_c", "Richest plant foods"},
    };
    for (const auto &t : topics) {
        const qint64 id = library.topicId(t.title);
        ASSERT_GT(id, 0) << t.title;
        const Topic topic = test::await(library.container.read(topicServiceProvider)->byId(id));
        for (const QSize size : {QSize(900, 700), QSize(420, 760)}) {
            // A new window and view for each size, so the page is laid out for that width from the
            // start and not resized from the other.
            RouteStack routeStack;
            routeStack.resize(size);
            auto *view = new TopicView(library.container, id);
            routeStack.setHome(view);
            routeStack.show();
            ASSERT_TRUE(test::waitUntil([&] {
                return view->htmlView() && view->htmlView()->page() &&
                       !view->htmlView()->page()->renderedHtml().isEmpty();
            })) << t.title;
            test::finishAnimations(view);
            QTextBrowser *browser = view->htmlView()->page()->browser();
            QTextDocument *document = browser->document();
            QList<QTextTable *> tables;
            collectTables(document->rootFrame(), tables);
            // Every table of the body is a table on the page, row for row (the boxed notes add
            // one-cell tables of their own).
            int rows = 0;
            for (const QTextTable *table : tables)
                if (table->columns() > 1)
                    rows += table->rows();
            // Counts the literal tag without attributes. One-column tables are left out on the
            // page side, so the numbers agree only while the body's own tables have two columns or
            // more.
            EXPECT_EQ(rows, topic.body().count("<tr>")) << t.title;
            EXPECT_GE(tables.size(), 2) << t.title;
            // Nothing runs past the right edge: the tables shrink to the page.
            EXPECT_LE(document->size().width(), browser->viewport()->width() + 1) << t.title << " at " << size.width();
            // A default block is invalid, which the loop uses as its "not found yet": it stops at
            // the first paragraph containing the words.
            QTextBlock target;
            for (QTextBlock block = document->begin(); block.isValid() && !target.isValid(); block = block.next())
                if (block.text().contains(t.scrollTo))
                    target = block;
            ASSERT_TRUE(target.isValid()) << t.title << ": " << t.scrollTo;
            // The block's top in the document is also the scroll value that brings it to the upper
            // edge; 8 less leaves a small gap above it. A top of 1500.6 gives 1492. Near the end
            // of the page the scroll bar holds the value to its maximum.
            browser->verticalScrollBar()->setValue(int(document->documentLayout()->blockBoundingRect(target).top()) - 8);
            test::settle(5);
            EXPECT_TRUE(
                routeStack.grab().save(test::screenshotPath(QString("%1_%2.png").arg(t.file).arg(size.width()))));
        }
    }
}

using test::ShippedTopics;

TEST(TopicScreens, TheShippedTopicsPassTheBoundsUntouched)
{
    // The bounds that keep hostile pages cheap leave every shipped topic exactly as it was: the
    // parser is given the stored text itself, no element is flattened, no run of text is broken.
    const ShippedTopics shipped;
    // With no rows the loop below would check nothing and the test would pass, so the number of
    // topics is asserted first.
    ASSERT_GT(shipped.rows.size(), 4000);
    // Collects titles instead of stopping at the first, so one run names all the topics affected.
    // A topic can appear more than once, each time with the check it failed.
    QStringList changed;
    qsizetype largest = 0;
    for (const DbRow &row : shipped.rows) {
        const QString text = ShippedTopics::text(row);
        largest = std::max(largest, text.size());
        if (boundNesting(text, HtmlDocument::maxSourceDepth, HtmlDocument::maxUnclosedFormatting) != text)
            changed << row.value("title").toString() + " (bounds)";
        // Searches for a very common English word, so that long topics produce many search marks
        // and come as near to that limit as ordinary text does.
        const PreparedPage page = preparePage(PageKind::topic, text, QString("the"), AppTheme::lightScheme(),
                                              shipped.assets.get());
        // Reaching the maximum already counts as a change, because a count that stands at the
        // limit does not show whether more matches were left out.
        if (page.tooLarge || page.searchMarks >= DesktopHtmlViewController::maximumSearchMarks)
            changed << row.value("title").toString() + " (limits)";
        if (page.rendered->html.contains(QChar(RenderedPage::breakOpportunity)))
            changed << row.value("title").toString() + " (breaks)";
    }
    EXPECT_TRUE(changed.isEmpty()) << changed.join(", ").toStdString();
    // Multiplying keeps the comparison exact where an integer division would round. If the limit
    // were 2,000,000 characters, the largest topic would have to stay under 100,000.
    EXPECT_LT(largest * 20, DesktopHtmlViewController::maximumPageText) << "the largest topic is far below the limit";
}
