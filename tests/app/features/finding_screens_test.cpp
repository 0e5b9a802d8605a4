// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/features/home/home_controller.h"
#include "app/features/home/home_view.h"
#include "app/features/html_view/desktop_html_view.h"
#include "app/features/html_view/html_view_controller.h"
#include "app/features/index/index_view.h"
#include "app/features/search/search_view.h"
#include "app/features/search_list/search_list.h"
#include "app/features/search_list/search_list_controller.h"
#include "app/features/search_list/search_list_service.h"
#include "app/features/hotkeys/hotkeys_global_register.h"
#include "app/features/home/home_view_side_bar.h"
#include "app/features/topic/topic_controller.h"
#include "app/features/topic/topic_view.h"
#include "app/shared/views/route_stack.h"
#include "app/shared/views/textfield.h"
#include "support/workspace_screen.h"

#include <QApplication>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

using namespace qly;

// Drives the search and index panels on a full workspace and checks what a reader ends up with:
// result rows, opened tabs and marked terms. Work finishes asynchronously, so a test acts, polls
// with waitUntil until the outcome shows, and then reads it. The topic id read from a result row
// ties the parts together: it is looked for in the home state's tabs and it keys the provider
// holding the page's prepared HTML. The ranking test needs no window and asks the search service
// directly. Each test builds its own fixture, so no state passes between them.
TEST(FindingScreens, SearchingLiverListsItsTopicsAndTheOpenedTopicMarksTheTerm)
{
    test::ShippedWorkspace c;
    RouteStack &routeStack = c.routeStack;
    HomeView *home = c.view;

    c.home->search("liver");
    test::finishAnimations(&routeStack);
    auto *search = home->sideBar()->findChild<SearchView *>();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->list()->field()->text(), "liver");
    // Rows must exist before the first one is read: an index into an empty model is invalid, and
    // its topic id would come out as 0.
    ASSERT_TRUE(test::waitUntil([&] { return search->list()->model()->rowCount() > 0; }, 5000));
    const QModelIndex first = search->list()->model()->index(0, 0);
    const qint64 topic = first.data(SearchResultsModel::TopicIdRole).toLongLong();
    QListView *list = search->list()->list();
    // Item views take mouse input on their viewport, and visualRect is given in the viewport's
    // coordinates, so the click goes there and not to the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(first).center());
    ASSERT_TRUE(test::waitUntil([&] { return c.home->state().topicOpened(topic); }));
    // Looks the page up afresh on each call, because its widgets come into being while the test is
    // polling. Any missing step gives null: the cast does so when the current page is not a topic
    // tab.
    auto page = [&]() -> DesktopHtmlView * {
        auto *tabPage = qobject_cast<TopicTabPage *>(home->body()->pages()->currentWidget());
        TopicView *view = tabPage ? tabPage->currentTopicView() : nullptr;
        return view && view->htmlView() ? view->htmlView()->page() : nullptr;
    };
    // The page object can be there before its text, so both are waited for.
    ASSERT_TRUE(test::waitUntil([&] { return page() && !page()->renderedHtml().isEmpty(); }));
    // Reads the prepared HTML from the controller under the same topic key, not from the widget,
    // so the check is about the mark in the markup and not about how it is painted.
    EXPECT_TRUE(c.container.read(desktopHtmlViewControllerProvider(PageKey{PageKind::topic, topic}))
                    ->state()
                    .contains("class=\"search-match\""))
        << "the term is marked while Search is shown";
    EXPECT_TRUE(list->model()->index(0, 0).data(SearchResultsModel::SelectedRole).toBool());
    test::finishAnimations(&routeStack);
    test::settle(10);
    // Nothing is compared with the picture. The check fails only when the image cannot be written.
    EXPECT_TRUE(routeStack.grab().save(test::screenshotPath("search_liver.png")));

    // The shown page follows the search panel: another term is marked, where the reader is.
    DesktopHtmlView *shown = page();
    // A height of 120 makes the topic overflow its view, which gives the scroll bar a range to
    // move in.
    shown->resize(shown->width(), 120);
    QScrollBar *bar = shown->browser()->verticalScrollBar();
    // A scroll bar clamps its value to its maximum, so a range above 40 is needed for setValue(40)
    // to stay 40. Otherwise the check after the new marks would compare with a position that was
    // never reached.
    ASSERT_TRUE(test::waitUntil([&] { return bar->maximum() > 40; }));
    bar->setValue(40);
    // Typed into the panel's own field, not passed through home's search, to show that the marks
    // follow the field as well.
    search->list()->field()->setText("bile");
    ASSERT_TRUE(test::waitUntil([&] { return shown->markedTerm() == "bile"; }));
    // The term and the HTML are waited for separately. The string goes on to "bile" because the
    // class name alone would also match the marks left from "liver".
    ASSERT_TRUE(test::waitUntil([&] {
        return c.container.read(desktopHtmlViewControllerProvider(PageKey{PageKind::topic, topic}))
            ->state()
            .contains("class=\"search-match\">bile");
    }));
    // Leaves time for a late scroll to happen, so that the position is not read too early.
    test::settle(5);
    EXPECT_EQ(bar->value(), 40) << "marked again without moving the page";
    // Entry 0 replaces the search panel, which is entry 1, while the topic's page stays open.
    c.home->onDestinationSelected(0);
    ASSERT_TRUE(test::waitUntil([&] { return !shown->markedTerm(); })) << "no marks while another panel is shown";
}

// Goes through the index panel in the reader's order: sections, one letter in full, a topic opened
// from it, then the sections again. Later steps depend on the letter chosen earlier still being
// shown.
TEST(FindingScreens, TheIndexShowsItsSectionsAndOneLetterInFull)
{
    test::ShippedWorkspace c;
    RouteStack &routeStack = c.routeStack;
    HomeView *home = c.view;
    c.home->onDestinationSelected(2);
    test::finishAnimations(&routeStack);
    auto *index = home->sideBar()->findChild<IndexView *>();
    ASSERT_NE(index, nullptr);
    SearchList *list = index->list();
    ASSERT_TRUE(test::waitUntil([&] { return list->model()->rowCount() > 0; }, 5000));
    // A heading in row 0 tells the sectioned list apart from the list of one letter, whose rows
    // are all topics.
    EXPECT_EQ(list->model()->index(0, 0).data(SearchResultsModel::KindRole).toInt(),
              int(SearchResultsModel::RowKind::heading));
    test::settle(10);
    EXPECT_TRUE(routeStack.grab().save(test::screenshotPath("index_sections.png")));

    const auto &groups = c.container.read(indexControllerProvider)->state().topics();
    // Guards the use of group 2 below and also shows that the index is grouped over most of an
    // alphabet, not gathered in a few sections.
    ASSERT_GT(groups.size(), 20);
    // The letter is chosen through the controller, so what follows tests how the panel reacts to
    // the state and not a click on a letter.
    c.container.read(indexControllerProvider)->selectGroupForViewAll(groups.at(2));
    EXPECT_TRUE(list->letterBar()->isVisible());
    // One row for each topic of the group, with no heading rows added. That is why row 2 below can
    // be taken as a topic.
    EXPECT_EQ(list->model()->rowCount(), groups.at(2).topics.size());
    test::settle(10);
    EXPECT_TRUE(routeStack.grab().save(test::screenshotPath("index_letter.png")));

    // A double click on a row of the letter opens it on a new tab, as everywhere.
    QListView *rows = list->list();
    const QModelIndex third = list->model()->index(2, 0);
    const qint64 topic = third.data(SearchResultsModel::TopicIdRole).toLongLong();
    // Taken once, before the first click, so that all the mouse events land on the same point even
    // if the click changes the list.
    const QPoint at = rows->visualRect(third).center();
    // A real double click reaches a widget as a press and release, then a double-click event and a
    // last release. The whole sequence is sent because the leading single click could open
    // something by itself.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(rows->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(test::waitUntil([&] { return !c.home->state().openedTabs.isEmpty(); }));
    // The wait above ends at the first tab. This pause gives a second, unwanted opening time to
    // show before the tabs are compared.
    test::settle(30);
    // Tabs compare by value, so this asks for one tab whose history is the clicked topic alone, at
    // position 0.
    EXPECT_EQ(c.home->state().openedTabs, QList<OpenedTab>{OpenedTab({topic}, 0)}) << "one new tab, and nothing more";

    // Choosing a side-menu entry brings the index back to its sections.
    c.home->onDestinationSelected(2);
    // Entry 2 was already the selected one, so choosing it again has to clear the letter even
    // though the panel does not change.
    ASSERT_TRUE(
        test::waitUntil([&] { return !c.container.read(indexControllerProvider)->state().selectedForViewAll(); }));
}

// What a reader types and expects on top: the topic of that name, before every text that merely
// mentions it. The navigator's labels search the same way.
TEST(FindingScreens, TheEntryNamedByTheQueryComesFirst)
{
    // Only the content and its services are needed here, with no widgets.
    test::ShippedContent c;
    auto service = c.container.read(searchServiceProvider);
    const struct {
        const char *query;
        const char *first; // the first result's title, compared without letter case
    } cases[] = {
        {"liver", "Liver"},       {"vitamin c", "Vitamin C"}, {"stomach", "Stomach"}, {"ginger", "Ginger"},
        {"Skeletal", "Skeletal"}, {"kale", "Kale"},           {"heart", "Heart"},     {"iron", "Iron"},
    };
    for (const auto &c2 : cases) {
        const QList<RawTopic> found = test::await(service->search(c2.query));
        // Calling first() on an empty list is undefined, so an empty answer ends the test here and
        // names the query.
        ASSERT_FALSE(found.isEmpty()) << c2.query;
        // The title need only begin with the expected text. For "vitamin c" that would let
        // "Vitamin Complex" through, but the tier loop below fails if the exact "Vitamin C" then
        // comes after it.
        EXPECT_TRUE(found.first().title().startsWith(c2.first, Qt::CaseInsensitive))
            << c2.query << " -> " << found.first().title().toStdString();
        // Tiers never go back: no title that names the query follows one that does not.
        int last = 0;
        for (const RawTopic &topic : found) {
            // Tiers may repeat or rise along the results: 0, 1, 1, 3, 4 passes, while 0, 2, 1
            // fails at the third title.
            const int tier = relevanceTier(topic.title(), c2.query);
            EXPECT_GE(tier, last) << c2.query << ": " << topic.title().toStdString();
            // Taking the new tier even after a failure keeps one misplaced title from failing the
            // titles after it: in 0, 2, 1, 1 only the third is reported.
            last = tier;
        }
    }
    // The scale, lowest first: 0 is the whole title, 1 its beginning, 2 the start of a later word,
    // 3 the inside of a word, 4 not in the title. Letter case does not count. A beginning may end
    // within a word, so "Vitamin Complex" is tier 1 for "vitamin c".
    const struct {
        const char *title, *query;
        int tier;
    } tiers[] = {
        {"Liver", "liver", 0},
        {"Liver Fluke", "liver", 1},
        {"Cirrhosis of the Liver", "liver", 2},
        {"Deliverance", "liver", 3},
        {"Bile", "liver", 4},
        {"Vitamin C", "vitamin c", 0},
        {"Vitamin Complex", "vitamin c", 1},
    };
    for (const auto &t : tiers)
        EXPECT_EQ(relevanceTier(t.title, t.query), t.tier) << t.title;
}

// The keyboard alone: Ctrl+K, a query, Down into the results, Enter to open; Escape back to the
// field; Ctrl+Enter opens on a new tab.
TEST(FindingScreens, FromCtrlKToAnOpenedTopicWithTheKeyboardAlone)
{
    test::ShippedWorkspace c({1400, 900});
    // The test registers the global keys for this window itself, since Ctrl+K has to work wherever
    // the focus is.
    new HotkeysGlobalRegister(globalKeyActions(c.container), &c.routeStack);
    QApplication::setActiveWindow(&c.routeStack);
    // Qt reports a focus widget only while a window of the application is active, so no key is
    // sent before that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&c.routeStack));
    // Asked again for each key, since a key may move the focus and the next one must go where a
    // reader's would.
    auto focused = [] { return QApplication::focusWidget(); };
    // Nothing may have the focus yet, in which case the key goes to the route stack.
    QTest::keyClick(focused() ? focused() : &c.routeStack, Qt::Key_K, Qt::ControlModifier);
    test::finishAnimations(&c.routeStack);
    SearchView *search = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        // Stored outside the lambda so the steps after the wait can use it. The null test comes
        // first because the panel may not exist in the first rounds.
        search = c.view->sideBar()->findChild<SearchView *>();
        return search && focused() == search->list()->field()->editor();
    }));
    QTest::keyClicks(focused(), "liver");
    QListView *list = search->list()->list();
    // With at least four rows, the End key further down has somewhere to go and the last result is
    // not the first.
    ASSERT_TRUE(test::waitUntil([&] { return list->model()->rowCount() > 3; }));
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), "Liver");
    test::settle(10);
    EXPECT_TRUE(c.routeStack.grab().save(test::screenshotPath("search_liver_1400.png")));

    // The first Down only enters the list and lands on row 0. It does not skip to row 1.
    QTest::keyClick(focused(), Qt::Key_Down);
    EXPECT_EQ(focused(), list);
    EXPECT_EQ(list->currentIndex().row(), 0);
    QTest::keyClick(focused(), Qt::Key_Return);
    const qint64 liver = list->model()->index(0, 0).data(SearchResultsModel::TopicIdRole).toLongLong();
    ASSERT_TRUE(test::waitUntil([&] { return c.home->state().topicOpened(liver); }));
    EXPECT_EQ(c.home->state().openedTabs.size(), 1);

    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_EQ(focused(), search->list()->field()->editor());
    // After Escape the first Down enters the list again, the second moves inside it, and End jumps
    // to the last row.
    QTest::keyClick(focused(), Qt::Key_Down);
    QTest::keyClick(focused(), Qt::Key_Down);
    QTest::keyClick(focused(), Qt::Key_End);
    // Kept before the key is pressed, so the topic compared below is the one that was current when
    // it was opened.
    const QModelIndex last = list->currentIndex();
    EXPECT_EQ(last.row(), list->model()->rowCount() - 1);
    QTest::keyClick(focused(), Qt::Key_Return, Qt::ControlModifier);
    const qint64 lastTopic = last.data(SearchResultsModel::TopicIdRole).toLongLong();
    ASSERT_TRUE(test::waitUntil([&] { return c.home->state().openedTabs.size() == 2; }));
    // The new tab is appended at the end of the row with a history of its own, not added to the
    // history of the tab showing Liver.
    EXPECT_EQ(c.home->state().openedTabs.last(), OpenedTab({lastTopic}, 0));
}

// "liver" finds Afterbirth through "delivery": its page marks the term there, since it begins no
// word of that topic.
TEST(FindingScreens, AResultFoundInsideAWordShowsItsMark)
{
    test::ShippedWorkspace c;
    c.home->search("liver");
    test::finishAnimations(&c.routeStack);
    auto *search = c.view->sideBar()->findChild<SearchView *>();
    ASSERT_NE(search, nullptr);
    QListView *list = search->list()->list();
    // Filled in by the wait below. Its being valid is both the sign that the row was found and
    // what stops the loop.
    QModelIndex afterbirth;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            for (int row = 0; row < list->model()->rowCount() && !afterbirth.isValid(); ++row)
                if (list->model()->index(row, 0).data(Qt::DisplayRole).toString() == QLatin1String("Afterbirth"))
                    afterbirth = list->model()->index(row, 0);
            return afterbirth.isValid();
        },
        10000));
    const qint64 id = afterbirth.data(SearchResultsModel::TopicIdRole).toLongLong();
    // A row outside the visible part has its rectangle outside the viewport, where a click would
    // miss it.
    list->scrollTo(afterbirth);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(afterbirth).center());
    ASSERT_TRUE(test::waitUntil([&] { return c.home->state().topicOpened(id); }));
    auto page = [&]() -> DesktopHtmlView * {
        auto *tabPage = qobject_cast<TopicTabPage *>(c.view->body()->pages()->currentWidget());
        TopicView *view = tabPage ? tabPage->currentTopicView() : nullptr;
        return view && view->htmlView() ? view->htmlView()->page() : nullptr;
    };
    ASSERT_TRUE(test::waitUntil([&] { return page() && !page()->renderedHtml().isEmpty(); }));
    const QString prepared = c.container.read(desktopHtmlViewControllerProvider(PageKey{PageKind::topic, id}))->state();
    // The "de" must stand outside the span and "liver" inside it, which proves that the mark
    // begins in the middle of the word. Ignoring case lets "Delivery" at the start of a sentence
    // match too.
    EXPECT_TRUE(prepared.contains(
        QRegularExpression(R"(de<span class="search-match">liver</span>)", QRegularExpression::CaseInsensitiveOption)))
        << "marked inside \"delivery\"";
}
