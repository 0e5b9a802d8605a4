// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

// Finding and opening at the reader's pace, with real events on the real workspace: quick matches
// while a search is on its way, a click that opens at once, a double click that ends on a new
// tab as if the first click had opened nothing, and the search field's keys.

#include "app/features/home/home_controller.h"
#include "app/features/home/home_view.h"
#include "app/features/home/home_view_navigator_body.h"
#include "app/features/home/home_view_side_bar.h"
#include "app/features/home/tab_controller.h"
#include "app/features/hotkeys/hotkeys_global_register.h"
#include "app/features/html_view/desktop_html_view.h"
#include "app/features/index/index_view.h"
#include "app/features/search/search_view.h"
#include "app/features/search_list/quick_matches.h"
#include "app/features/search_list/search_list.h"
#include "app/features/search_list/search_list_controller.h"
#include "app/features/topic/topic_controller.h"
#include "app/features/topic/topic_view.h"
#include "app/shared/views/route_stack.h"
#include "app/shared/views/textfield.h"
#include "app/shared/workspace/double_click_watch.h"
#include "app/utils/event_bus.h"
#include "support/content_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace qly;

namespace {

// Kale links to cabbage and broccoli; sixty "Leaf" topics make a list that scrolls; the index
// holds synonyms beside the titles (as the content builder writes it: every title too).
QByteArray rows()
{
    // The rows hold "liver" in different places: as the title, at its start, at the start of a
    // later word, inside a word, and for Cirrhosis in the body and a synonym only. Ranking tests
    // can thus tell the cases apart by id.
    QByteArray sql = R"sql(
INSERT INTO xenon_data (id, parent, title, body) VALUES
 (6, 0, 'Plant Foods', '<p>Plants</p>'),
 (100, 6, 'Kale', '<p>Kale is a <a href="101">cabbage</a> with curly leaves, kin to <a href="102">broccoli</a>.</p>'),
 (101, 6, 'Cabbage', '<p>A leafy head.</p>'),
 (102, 6, 'Broccoli', '<p>Green florets.</p>'),
 (1, 0, 'Liver', '<p>The liver filters blood.</p>'),
 (2, 0, 'Liver Disease', '<p>Any disease of the liver.</p>'),
 (3, 0, 'Cod Liver Oil', '<p>Oil from the liver of cod.</p>'),
 (4, 0, 'Deliverance', '<p>Set free.</p>'),
 (5, 0, 'Cirrhosis', '<p>Scarring of the liver.</p>'),
 (7, 0, 'Lung', '<p>The organ of breathing.</p>'),
 (8, 0, 'Lung Cancer', '<p>A cancer of the lungs.</p>'),
 (9, 0, 'Thorax (chest)', '<p>The chest.</p>'),
 (10, 0, 'Chest Pain', '<p>Pain in the chest.</p>');
INSERT INTO xenon_index (data_id, title) VALUES
 (1, 'Liver'), (2, 'Liver Disease'), (3, 'Cod Liver Oil'), (4, 'Deliverance'), (5, 'Cirrhosis'),
 (5, 'Cirrhosis of the Liver'), (7, 'Lung'), (8, 'Lung Cancer'), (9, 'Thorax (chest)'), (9, 'Chest'),
 (10, 'Chest Pain'), (5, 'Hepatic Scarring');
)sql";
    // Ids 300 to 359, titled "Leaf 10" to "Leaf 69". Two digits throughout make the order by text
    // the same as the order by number.
    for (int i = 0; i < 60; ++i)
        sql += QByteArray("INSERT INTO xenon_data (id, parent, title, body) VALUES (") + QByteArray::number(300 + i) +
               ", 6, 'Leaf " + QByteArray::number(10 + i) + "', '<p>A green leaf.</p>');\n";
    // Completes the index with the titles it lacks, such as Kale and the sixty leaves. It has to
    // come after the inserts, and NOT EXISTS keeps the titles listed above from appearing twice.
    sql += "INSERT INTO xenon_index (data_id, title) SELECT id, title FROM xenon_data AS d WHERE NOT EXISTS "
           "(SELECT 1 FROM xenon_index AS i WHERE i.data_id = d.id AND i.title = d.title);\n";
    return sql;
}

// The workspace at the root of a window with the keys bound, as the application root binds them.
struct Window {
    Window()
    {
        // home is set inside the call, so the other methods can use it as soon as the constructor
        // is done.
        routeStack.setHome(home = new HomeView(f.container));
        new HotkeysGlobalRegister(globalKeyActions(f.container), &routeStack);
        routeStack.resize(1200, 800);
        routeStack.show();
        // Keyboard focus needs an active window: without one QApplication::focusWidget() stays
        // null and the key tests have nowhere to send their keys.
        QApplication::setActiveWindow(&routeStack);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&routeStack));
        test::finishAnimations(&routeStack);
    }
    SearchList *search()
    {
        // Looked up afresh at each call, since the panel is made anew when its entry is chosen.
        // The result is null while no panel is there.
        auto *view = home->sideBar()->findChild<SearchView *>();
        return view ? view->list() : nullptr;
    }
    // The search panel, with its quick matches read.
    SearchList *openSearch()
    {
        // Entry 1 is the search. Both waits are needed: the first for the panel, the second so
        // that the next keystroke can be answered from what is already read.
        f.home->onDestinationSelected(1);
        test::finishAnimations(&routeStack);
        EXPECT_TRUE(test::waitUntil([&] { return search() != nullptr; }));
        EXPECT_TRUE(test::waitUntil([&] { return f.container.read(quickMatchesProvider)->ready(); }));
        return search();
    }
    std::shared_ptr<SearchListController> controller() { return f.container.read(searchControllerProvider); }
    // Dereferences search() without a check, so the panel must be open. The cast takes the editor
    // to be a QLineEdit and does not test it.
    QLineEdit *field() { return static_cast<QLineEdit *>(search()->field()->editor()); }
    void typeQuery(const QString &text)
    {
        // Selecting the old text first makes the typed keys replace it. Nothing is waited for
        // after the last key, so a test can look at the state the keystroke itself left.
        field()->setFocus();
        field()->selectAll();
        QTest::keyClicks(field(), text);
    }
    // Waits for the full results of the shown query.
    bool searched()
    {
        // Typing moves the state to searching at once, so a searched state left from the query
        // before is not mistaken for the new answer.
        return test::waitUntil([&] { return controller()->state().kind() == SearchListState::Kind::searched; }, 3000);
    }
    // In the coordinates of the list's viewport, which is therefore the widget that has to receive
    // the click.
    QPoint rowPoint(int row) { return search()->list()->visualRect(search()->model()->index(row)).center(); }
    int rowOf(qint64 id)
    {
        for (int row = 0; row < search()->model()->rowCount(); ++row)
            if (search()->model()->index(row).data(SearchResultsModel::TopicIdRole).toLongLong() == id)
                return row;
        // No such row. A caller has to rule this out before it asks for the row's point.
        return -1;
    }
    TopicView *shownTopic() const
    {
        // The selected page may not be a topic tab; the cast then gives null and so does this
        // method.
        auto *page = qobject_cast<TopicTabPage *>(home->body()->pages()->currentWidget());
        return page ? page->currentTopicView() : nullptr;
    }
    // The selected page shows the topic's text.
    bool shows(qint64 id) const
    {
        // The view, its HTML view and its page are made one after another, so each is tested
        // before the next is reached. The HTML stays empty until the page is rendered.
        TopicView *topic = shownTopic();
        return topic && topic->controller().topicId() == id && topic->htmlView() && topic->htmlView()->page() &&
               !topic->htmlView()->page()->renderedHtml().isEmpty();
    }
    // What a double click leaves: every tab's history and position, and the selected page.
    std::pair<QList<OpenedTab>, int> workspace() const { return {f.home->state().openedTabs, f.home->selectedPage()}; }
    std::shared_ptr<DoubleClickWatch> watch() { return f.container.read(doubleClickWatchProvider); }

    // Members are destroyed in reverse order: the window and its widgets go first, the fixture
    // with the container they were built on goes last. Keep it above routeStack.
    test::ContentFixture f{rows()};
    RouteStack routeStack;
    HomeView *home = nullptr;
};

// Where a link's text stands in a topic's page.
QPoint linkPoint(TopicView *topic, const QString &text)
{
    // The text browser's own cursor geometry is used, so the point is right for whatever width and
    // fonts the page is laid out with. It is in viewport coordinates.
    QTextBrowser *browser = topic->htmlView()->page()->browser();
    QTextDocument *document = browser->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const qsizetype at = fragment.text().indexOf(text);
            // Text outside a link is passed over, even if it holds the same word.
            if (fragment.charFormat().anchorHref().isEmpty() || at < 0)
                continue;
            QTextCursor cursor(document);
            // One past the first letter: the centre of the cursor's rectangle then lies inside the
            // link and not on its left edge.
            cursor.setPosition(fragment.position() + static_cast<int>(at) + 1);
            return browser->cursorRect(cursor).center();
        }
    }
    // No such link. Callers check for x >= 0 before they click.
    return {-1, -1};
}

QStringList rowTexts(const SearchList *list)
{
    // Reads what the rows display, in order, so comparing two of these lists also compares their
    // order.
    QStringList texts;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        texts << list->model()->index(row).data().toString();
    return texts;
}

} // namespace

// Checks both halves of the bargain: the first click opens without waiting to see whether a second
// follows, and the second undoes that opening before it makes the new tab. Each case gets a window
// of its own.
TEST(QuickOpen, ASingleClickOnAResultOpensAtOnceAndADoubleClickLeavesExactlyTheNewTabState)
{
    // Where the workspace stands before the click, and what a double click on Liver (id 1) must
    // leave: the state before, with the Part's new tab (a tab that shows Liver gives way to it).
    struct Case {
        const char *name;
        // Brings the tabs into place before the search panel is opened. In OpenedTab the list is a
        // tab's history and the number is the position shown in it.
        std::function<void(HomeController &)> before;
        QList<OpenedTab> single; // the tabs right after the first click
        QList<OpenedTab> doubled;
    } cases[] = {
        {"Liver in no tab",
         [](HomeController &h) {
             // The first tab is at {100, 101}, position 1. The click makes it {100, 101, 1},
             // position 2; the double click takes that back and puts 1 into a tab of its own at
             // the end.
             h.openTopic(100);
             h.openTopic(101);
             h.openTopic(102, true);
         },
         {OpenedTab({100, 101, 1}, 2), OpenedTab({102}, 0)},
         {OpenedTab({100, 101}, 1), OpenedTab({102}, 0), OpenedTab({1}, 0)}},
        {"Liver back in the main tab's history",
         [](HomeController &h) {
             // Liver is in the history at position 1 while 102 is shown. The click appends it a
             // second time, and the undo must remove the last entry without touching the older
             // one.
             h.openTopic(100);
             h.openTopic(1);
             h.openTopic(102);
             h.openTopic(101, true);
         },
         {OpenedTab({100, 1, 102, 1}, 3), OpenedTab({101}, 0)},
         {OpenedTab({100, 1, 102}, 2), OpenedTab({101}, 0), OpenedTab({1}, 0)}},
        {"Liver shown in the first tab",
         [](HomeController &h) {
             // The first tab shows Liver before the click. The double click therefore leaves no
             // tab {1} in front: it goes, and the new one stands last.
             h.openTopic(1);
             h.openTopic(102, true);
         },
         {OpenedTab({1, 1}, 1), OpenedTab({102}, 0)},
         {OpenedTab({102}, 0), OpenedTab({1}, 0)}},
    };
    for (const Case &c : cases) {
        Window w;
        c.before(*w.f.home);
        test::finishAnimations(&w.routeStack);
        SearchList *search = w.openSearch();
        w.typeQuery("liver");
        ASSERT_TRUE(w.searched()) << c.name;
        // Taken after the panel is open and the results are in, so a later difference can come
        // only from the clicks.
        const auto before = w.workspace();
        const int row = w.rowOf(1);
        ASSERT_EQ(row, 0) << c.name << ": the topic named so first";

        // Press and release in one call. The tabs are compared directly afterwards, without a
        // wait, which is what proves that the click itself opened the topic.
        QTest::mouseClick(search->list()->viewport(), Qt::LeftButton, {}, w.rowPoint(row));
        EXPECT_EQ(w.f.home->state().openedTabs, c.single) << c.name << ": opened by the click itself";
        ASSERT_TRUE(test::waitUntil([&] { return w.shows(1); })) << c.name;
        // If the page took longer than the double-click interval, the watch would have ended and
        // the second click below would no longer count as the end of a double click.
        EXPECT_TRUE(w.watch()->watching()) << c.name << ": the page shows it before the double-click interval is over";

        QTest::mouseDClick(search->list()->viewport(), Qt::LeftButton, {}, w.rowPoint(row));
        // The release is sent separately, so that the second click ends like a real one.
        QTest::mouseRelease(search->list()->viewport(), Qt::LeftButton, {}, w.rowPoint(row));
        ASSERT_TRUE(test::waitUntil([&] { return w.f.home->state().openedTabs == c.doubled; })) << c.name;
        // Page 0 is no topic tab, so the last of n tabs is page n: 3 in the first two cases and 2
        // in the third.
        EXPECT_EQ(w.f.home->selectedPage(), c.doubled.size()) << c.name << ": the new tab selected";
        ASSERT_TRUE(test::waitUntil([&] { return w.shows(1); })) << c.name;
        // Every other tab as it was before the first click (identity and all: its page too).
        for (const OpenedTab &tab : before.first) {
            const auto kept = std::find_if(c.doubled.begin(), c.doubled.end(),
                                           [&](const OpenedTab &t) { return t == tab; });
            // A tab that showed Liver itself is left out, since it gives way to the new one. The
            // others must be found unchanged.
            if (tab.openedTopic() != 1) {
                EXPECT_NE(kept, c.doubled.end()) << c.name << ": " << tab.toString().toStdString();
            }
        }
        // Gives a delayed opening time to happen, so that the last check would notice it.
        test::settle(20);
        EXPECT_FALSE(w.watch()->watching()) << c.name << ": the watch ended with the second click";
        EXPECT_EQ(w.f.home->state().openedTabs, c.doubled) << c.name << ": and nothing opened later";
    }
}

// A link differs from a search result in one way: the first click replaces the very page that was
// clicked, so the second lands on another widget. The two have to be matched by their place on the
// screen.
TEST(QuickOpen, AClickOnALinkOpensAtOnceAndTheSecondClickOfADoubleClickOnTheNewPageTakesItBack)
{
    Window w;
    w.f.home->openTopic(6);
    w.f.home->openTopic(100);
    w.f.home->openTopic(102, true);
    // Opening Broccoli on a new tab leaves its own page beside Kale's, so the first topic tab is
    // chosen here explicitly.
    w.f.home->tabController()->animateTo(1);
    ASSERT_TRUE(test::waitUntil([&] { return w.shows(100); }));
    const auto before = w.workspace();
    ASSERT_EQ(before.first, (QList<OpenedTab>{OpenedTab({6, 100}, 1), OpenedTab({102}, 0)}));
    TopicView *kale = w.shownTopic();
    const QPoint cabbage = linkPoint(kale, "cabbage");
    ASSERT_GE(cabbage.x(), 0);
    // Kept in screen coordinates because the widget under the pointer is about to change, and a
    // point in the old viewport would mean nothing to the new one.
    const QPoint onScreen = kale->htmlView()->page()->browser()->viewport()->mapToGlobal(cabbage);

    QTest::mouseClick(kale->htmlView()->page()->browser()->viewport(), Qt::LeftButton, {}, cabbage);
    ASSERT_TRUE(test::waitUntil([&] { return w.shows(101); }));
    EXPECT_TRUE(w.watch()->watching()) << "the page changed before the double-click interval was over";
    // The tab's history grows from {6, 100} to {6, 100, 101}, and the position moves from 1 to 2.
    EXPECT_EQ(w.f.home->state().openedTabs, (QList<OpenedTab>{OpenedTab({6, 100, 101}, 2), OpenedTab({102}, 0)}));

    // The second click lands where the first did, on the page that took the old one's place.
    QWidget *now = w.shownTopic()->htmlView()->page()->browser()->viewport();
    // Without this check the test could pass with one widget receiving both clicks, which is the
    // easier case.
    ASSERT_NE(now, kale->htmlView()->page()->browser()->viewport());
    QTest::mouseDClick(now, Qt::LeftButton, {}, now->mapFromGlobal(onScreen));
    QTest::mouseRelease(now, Qt::LeftButton, {}, now->mapFromGlobal(onScreen));
    ASSERT_TRUE(test::waitUntil([&] { return w.f.home->state().openedTabs.size() == 3; }));
    // The first tab is back at {6, 100}, position 1, as though nothing had been clicked, and
    // Cabbage stands in a third tab.
    EXPECT_EQ(w.f.home->state().openedTabs,
              (QList<OpenedTab>{OpenedTab({6, 100}, 1), OpenedTab({102}, 0), OpenedTab({101}, 0)}));
    EXPECT_EQ(w.f.home->selectedPage(), 3);
    ASSERT_TRUE(test::waitUntil([&] { return w.shows(101); }));
    // A double click on text normally selects the word under it. Here it ends the opening of a
    // link and must leave no such trace on the page.
    EXPECT_FALSE(w.shownTopic()->htmlView()->page()->browser()->textCursor().hasSelection()) << "no word selected";
    w.f.home->tabController()->animateTo(1);
    EXPECT_TRUE(test::waitUntil([&] { return w.shows(100); })) << "the first tab shows Kale again";
    // The pointer is compared, not just the topic: the view was kept through the undone opening
    // and not built again.
    EXPECT_EQ(w.shownTopic(), kale) << "with the page it kept";
    test::settle(20);
    EXPECT_EQ(w.f.home->state().openedTabs.size(), 3) << "nothing opened later";

    // A second click elsewhere is a click of its own: the first opening stays.
    QTest::mouseClick(kale->htmlView()->page()->browser()->viewport(), Qt::LeftButton, {}, cabbage);
    ASSERT_TRUE(test::waitUntil([&] { return w.shows(101); }));
    const auto opened = w.workspace();
    // The last tab was at {101}, position 0. This click adds the second 101 there and moves it to
    // position 1, so Kale's own tab does not change.
    EXPECT_EQ(opened.first.last(), OpenedTab({101, 101}, 1)) << "the tab that had it in its history";
    QWidget *page = w.shownTopic()->htmlView()->page()->browser()->viewport();
    // A plain click 120 pixels lower. The place tells it apart from the second half of a double
    // click, so the opening must not be taken back.
    QTest::mouseClick(page, Qt::LeftButton, {}, page->mapFromGlobal(onScreen) + QPoint(0, 120));
    test::settle(20);
    EXPECT_EQ(w.workspace(), opened);
}

// Follows one query through its two stages: rows from the titles already in memory, marked as
// provisional, and then the rows of the real search in their place.
TEST(QuickOpen, TypingShowsQuickMatchesBeforeTheSearchAnswersAndItsFullResultsAfter)
{
    Window w;
    SearchList *search = w.openSearch();
    w.typeQuery("liv");
    // Within the keystroke: no search has run (it waits for the pause), the matches show.
    EXPECT_EQ(w.controller()->state().kind(), SearchListState::Kind::searching);
    // Checked right after the keys, while the state is still searching. A wait before these lines
    // could let the full results in and hide the provisional rows.
    EXPECT_TRUE(search->showsProvisional());
    EXPECT_FALSE(search->isBusy()) << "no busy ring in their place";
    EXPECT_TRUE(search->progress()->isVisible()) << "the thin bar runs above them";
    // Two titles that begin with "liv", then one with a word that does, then one that holds it
    // inside a word, and last a synonym. Cirrhosis is shown under its synonym because its title
    // does not hold the letters.
    EXPECT_EQ(rowTexts(search),
              (QStringList{"Liver", "Liver Disease", "Cod Liver Oil", "Deliverance", "Cirrhosis of the Liver"}))
        << "the titles by where they hold it, then the synonyms";
    ASSERT_TRUE(w.searched());
    EXPECT_FALSE(search->showsProvisional());
    EXPECT_FALSE(search->progress()->isVisible());
    // Cirrhosis now appears under its own title, found through the body. A row with exactly that
    // text was not among the quick matches.
    EXPECT_TRUE(rowTexts(search).contains("Cirrhosis")) << "the full results: the body's matches too";

    // A plural is the title; the index's word for a topic is found as the topic.
    w.typeQuery("lungs");
    // value(0) gives an empty string when there are no rows, so a missing match fails the
    // comparison instead of ending the program.
    EXPECT_EQ(rowTexts(search).value(0), "Lung");
    w.typeQuery("chest");
    // Compared by id because the row may show the synonym "Chest" and not the title "Thorax
    // (chest)".
    EXPECT_EQ(w.search()->model()->index(0).data(SearchResultsModel::TopicIdRole).toLongLong(), 9)
        << "the organ named so in the index first";
    EXPECT_EQ(rowTexts(search).value(1), "Chest Pain");
    ASSERT_TRUE(w.searched());
}

TEST(QuickOpen, ANewQueryAfterAScrolledListShowsItsFirstRow)
{
    Window w;
    SearchList *search = w.openSearch();
    w.typeQuery("leaf");
    ASSERT_TRUE(w.searched());
    // The list has to be longer than its viewport, or the scroll position would be 0 whatever the
    // code did.
    ASSERT_GT(search->model()->rowCount(), 40);
    QScrollBar *bar = search->list()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // "green" stands in the bodies and in no title of the leaves, while "lea" begins their titles,
    // so the two queries fill the list by different ways.
    for (const char *query : {"green", "lea"}) {
        // Starts from the very bottom for both queries, so a position that is merely kept shows up
        // as a failure.
        bar->setValue(bar->maximum());
        test::settle();
        w.typeQuery(query);
        EXPECT_EQ(bar->value(), 0) << query << ": its quick matches from the top";
        // Asked of the view as well as of the scroll bar: the bar may say 0 before the rows are
        // laid out anew.
        EXPECT_EQ(search->list()->indexAt(QPoint(5, 5)).row(), 0) << query;
        ASSERT_TRUE(w.searched()) << query;
        // The rows are replaced a second time when the search answers, and that exchange must not
        // move the list either.
        EXPECT_EQ(bar->value(), 0) << query << ": its full results from the top";
        EXPECT_EQ(search->list()->indexAt(QPoint(5, 5)).row(), 0) << query;
    }
}

// Covers the reader's ways back into the field. Both keys leave the old query selected and not
// cleared, so it can still be read or reused until something is typed.
TEST(QuickOpen, CtrlKAndSlashSelectTheQuerySoTypingReplacesItAndEscapeTwiceClearsIt)
{
    Window w;
    w.f.home->openTopic(100);
    w.openSearch(); // the panel is made anew each time its entry is chosen: reached through w.search()
    w.typeQuery("pneumonia");
    ASSERT_TRUE(w.searched());
    for (const auto &[key, modifiers] : {std::pair{Qt::Key_K, Qt::KeyboardModifiers(Qt::ControlModifier)},
                                         std::pair{Qt::Key_Slash, Qt::KeyboardModifiers()}}) {
        // Leaves the search panel first, so the key has to bring the panel back as well as the
        // focus.
        w.f.home->onDestinationSelected(0);
        test::finishAnimations(&w.routeStack);
        w.routeStack.setFocus();
        // After the panel has gone the focus may be nowhere. The key then goes to the window
        // itself, where the global keys are bound.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w.routeStack, key, modifiers);
        test::finishAnimations(&w.routeStack);
        // search() has to be tested first: field() dereferences it, and it is null until the new
        // panel is made.
        ASSERT_TRUE(test::waitUntil([&] { return w.search() && QApplication::focusWidget() == w.field(); }));
        // Focus and selection can come at different moments. Typing between the two would add to
        // the query instead of replacing it.
        ASSERT_TRUE(test::waitUntil([&] { return w.field()->selectedText() == w.field()->text(); }));
        QTest::keyClicks(w.field(), "iron");
        EXPECT_EQ(w.field()->text(), "iron") << "the query replaced, not \"pneumoniairon\"";
        EXPECT_EQ(w.controller()->state().query(), "iron");
        // Puts the long query back, so the second key starts from the same state and the checks
        // after the loop find it too.
        w.typeQuery("pneumonia");
        ASSERT_TRUE(w.searched());
    }
    // Also while the cursor is in the field already.
    w.field()->setFocus();
    // Moves the cursor to the end and drops the selection, so a selection found afterwards can
    // come only from the key.
    w.field()->end(false);
    QTest::keyClick(w.field(), Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(test::waitUntil([&] { return w.field()->selectedText() == "pneumonia"; }));

    // Takes the selection away again, so the two Escapes are tried on plain text with the cursor
    // at its end.
    QTest::keyClick(w.field(), Qt::Key_End);
    QTest::keyClick(w.field(), Qt::Key_Escape);
    EXPECT_EQ(w.field()->text(), "pneumonia") << "one Escape keeps the query";
    QTest::keyClick(w.field(), Qt::Key_Escape);
    EXPECT_EQ(w.field()->text(), "");
    // Not just an empty field: the controller is back at its initial state, and the panel shows
    // the invitation instead of old results.
    EXPECT_EQ(w.controller()->state(), SearchListState::initial());
    EXPECT_EQ(w.search()->message(), "Search something");

    // From the list, Escape goes back to the field; the next one clears.
    w.typeQuery("liver");
    // Down carries the focus from the field to the list, which makes the list the receiver of the
    // next Escape.
    QTest::keyClick(w.field(), Qt::Key_Down);
    ASSERT_EQ(QApplication::focusWidget(), w.search()->list());
    QTest::keyClick(w.search()->list(), Qt::Key_Escape);
    ASSERT_EQ(QApplication::focusWidget(), w.field());
    QTest::keyClick(w.field(), Qt::Key_Escape);
    EXPECT_EQ(w.field()->text(), "");
}

// The rows are exchanged under the keyboard's feet when the search answers. The current row has to
// survive that, or Enter would open nothing.
TEST(QuickOpen, TheKeyboardGoesDownIntoTheQuickMatchesAndKeepsItsPlaceWhenTheFullResultsCome)
{
    Window w;
    w.openSearch();
    w.typeQuery("liver");
    // Makes sure that Down is pressed while the quick matches are still shown.
    ASSERT_TRUE(w.search()->showsProvisional());
    QTest::keyClick(w.field(), Qt::Key_Down);
    ASSERT_EQ(QApplication::focusWidget(), w.search()->list());
    EXPECT_EQ(w.search()->list()->currentIndex().row(), 0);
    ASSERT_TRUE(w.searched());
    EXPECT_EQ(w.search()->list()->currentIndex().row(), 0) << "the first row of the full results";
    QTest::keyClick(w.search()->list(), Qt::Key_Return);
    // Row 0 is Liver, id 1, before and after the exchange, so Enter opens what the reader was
    // already on.
    EXPECT_TRUE(test::waitUntil([&] { return w.shows(1); })) << "Enter opens it";
}

// Tries the matcher without a window: each case gives a query and the exact ids in their exact
// order, so both a missing match and an extra one fail.
TEST(QuickMatches, RanksTheQueryItselfThenTitlesByWhereTheyHoldItThenTheIndexsWords)
{
    test::ContentFixture f(rows());
    auto quick = f.container.read(quickMatchesProvider);
    // Before prepare() has finished, a query gives an empty list and not an error, so a caller may
    // ask at any moment.
    EXPECT_TRUE(quick->find("liver").isEmpty()) << "nothing before it is read";
    quick->prepare();
    ASSERT_TRUE(test::waitUntil([&] { return quick->ready(); }));
    auto ids = [&](const QString &query) {
        QList<qint64> found;
        for (const RawTopic &topic : quick->find(query))
            found << topic.id();
        return found;
    };
    const struct {
        const char *query;
        // A query that names a title by its plural stops there: "lungs" gives 7 alone, while
        // "lung" gives 7 and 8. Near spellings come last: "cirrosis" lacks one letter and "lvier"
        // has two exchanged. An empty query matches nothing rather than everything.
        QList<qint64> ids;
    } cases[] = {
        {"liver", {1, 2, 3, 4, 5}},  // itself, starts with it, a word starts with it, holds it, a synonym
        {"LIVER ", {1, 2, 3, 4, 5}}, // letter case and spaces do not count
        {"livers", {1}},             // a plural is the title
        {"lung", {7, 8}},
        {"lungs", {7}},
        {"chest", {9, 10}}, // "Thorax (chest)" is named "Chest" in the index
        {"thorax", {9}},    // a title's bracketed words are no part of the match
        {"hepatic", {5}},   // a synonym alone
        {"scarring", {5}},
        {"cirrosis", {5}}, // nothing holds it: a letter away
        {"delivrance", {4}},
        {"lvier", {1}}, // two letters swapped
        {"xyz", {}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ids(c.query), c.ids) << c.query;
    // Sixty titles hold "leaf", so it is the limit that brings the list down to 7.
    EXPECT_EQ(quick->find("leaf", 7).size(), 7) << "at most the limit";
    // Folding lowers the case, drops the accent, trims the ends and makes one space of two, so
    // differently typed forms compare as equal.
    EXPECT_EQ(QuickMatches::fold(QStringLiteral("  \u00C9clair  Au Chocolat")), "eclair au chocolat");
    // Each pair is tried in both directions, since the reader may type the plural of a singular
    // title or the other way round.
    for (const auto &[plural, singular] :
         {std::pair{"vertebrae", "vertebra"}, std::pair{"bronchi", "bronchus"}, std::pair{"calves", "calf"},
          std::pair{"sinuses", "sinus"}, std::pair{"arteries", "artery"}}) {
        EXPECT_TRUE(QuickMatches::numberForms(plural).contains(singular)) << plural;
        EXPECT_TRUE(QuickMatches::numberForms(singular).contains(plural)) << singular;
    }
}

TEST(QuickMatches, AContentUpdateIsReadAgain)
{
    test::ContentFixture f(rows());
    auto quick = f.container.read(quickMatchesProvider);
    quick->prepare();
    ASSERT_TRUE(test::waitUntil([&] { return quick->ready(); }));
    int built = 0;
    // Registered after the first reading is done, so the count starts at 0 and measures later
    // readings only.
    Subscription counting = quick->watch([&] { ++built; });
    test::await(f.db->rawQuery(
        "INSERT INTO xenon_data (id, parent, title, body) VALUES (900, 6, 'Turmeric', '<p>A root.</p>')"));
    // Writing to the database alone changes nothing here, since the matches are found in what was
    // read before. It takes the event to have them read again.
    EXPECT_TRUE(quick->find("turmeric").isEmpty());
    f.container.read(eventBusProvider)->emit(UpdateEvent());
    // Asks for exactly one new reading for one event. Until it is done the old list goes on
    // answering.
    ASSERT_TRUE(test::waitUntil([&] { return built == 1; }));
    ASSERT_EQ(quick->find("turmeric").size(), 1);
    EXPECT_EQ(quick->find("turmeric").first(), RawTopic(900, "Turmeric"));
}

// Runs against the shipped content instead of the small fixture, because the labels must meet the
// titles that readers really have.
TEST(QuickMatches, ANavigatorLabelFindsItsOrganFirst)
{
    test::ShippedContent shipped;
    auto quick = shipped.container.read(quickMatchesProvider);
    quick->prepare();
    // Much more is read here than in the fixture, hence a limit of 20 s.
    ASSERT_TRUE(test::waitUntil([&] { return quick->ready(); }, 20000));
    // Each label as the navigator's pictures carry it, and the topic of its organ.
    const struct {
        // label is what the reader clicks in a picture, misspellings included; organ is the exact
        // title of the topic it must find. Changing a title in the content means changing it here.
        const char *label;
        const char *organ;
    } labels[] = {
        {"Liver", "Liver"},
        {"Lungs", "Lung"},
        {"Tonsils", "Tonsil"},
        {"Sinuses", "Sinus"},
        {"Vertebrae", "Vertebra"},
        {"Kidney", "Kidney"},
        {"Heart", "Heart"},
        {"Chest", "Thorax (chest)"},
        {"Pharynx", "Throat"},
        {"Prostate", "Prostate Gland"},
        {"Thymus", "Thymus Gland"},
        {"Urinary System", "Urogenital System"},
        {"Cardiovascular System", "Circulatory System"},
        {"Stomach", "Stomach"},
        // As the pictures spell them.
        {"Galbladder", "Gallbladder"},
        {"Laryx", "Larynx"},
        {"Braonchi", "Bronchus"},
        {"Celebellum", "Cerebellum"},
        {"Calve", "Calf"},
        {"Muscular Brenches", "Muscular Branches"},
    };
    for (const auto &l : labels) {
        const QList<RawTopic> found = quick->find(l.label);
        ASSERT_FALSE(found.isEmpty()) << l.label;
        // The id is looked up by title, so the table does not depend on how the content numbers
        // its topics.
        const DbRows organ = test::await(
            shipped.db->rawQuery("SELECT id FROM xenon_data WHERE title = ?", {QString(l.organ)}));
        // Exactly one topic may carry the title. With two, the comparison below would depend on
        // the order in which the database returns them.
        ASSERT_EQ(organ.size(), 1) << l.organ;
        // Only the first match is checked. Further ones may follow it, as a label can be part of
        // several titles.
        EXPECT_EQ(found.first().id(), organ.first().value("id").toLongLong())
            << l.label << " -> " << found.first().title().toStdString();
    }

    // Started from the navigator, the search shows them at once.
    RouteStack routeStack;
    routeStack.setHome(new HomeView(shipped.container));
    routeStack.resize(1200, 800);
    routeStack.show();
    test::finishAnimations(&routeStack);
    // The same route as a click in the navigator: the query is handed over without a key being
    // typed, and it has to bring up quick matches all the same.
    shipped.home->search("Lungs");
    test::finishAnimations(&routeStack);
    auto *view = routeStack.findChild<SearchView *>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return view->list()->showsProvisional(); }));
    EXPECT_EQ(view->list()->model()->index(0).data().toString(), "Lung");
}

// The index uses the same quick matches but a stricter rule: a name must start with the typed
// text. "li" therefore finds Liver and Liver Disease, but not Cod Liver Oil.
TEST(QuickOpen, TheIndexShowsTheNamesThatStartWithWhatIsTypedBeforeItsSearchAnswers)
{
    Window w;
    w.f.home->onDestinationSelected(2);
    test::finishAnimations(&w.routeStack);
    auto index = w.f.container.read(indexControllerProvider);
    // The index fills itself before anything is typed. Waiting for that keeps its first answer
    // from being taken for the answer to a prefix.
    ASSERT_TRUE(test::waitUntil([&] { return index->state().kind() == SearchListState::Kind::searched; }));
    auto *view = w.home->sideBar()->findChild<IndexView *>();
    ASSERT_NE(view, nullptr);
    // Until the titles are read, a keystroke has nothing provisional to show and the check in the
    // loop would fail.
    ASSERT_TRUE(test::waitUntil([&] { return w.f.container.read(quickMatchesProvider)->ready(); }));
    auto *field = static_cast<QLineEdit *>(view->list()->field()->editor());
    // From "ch" to "c" the list grows, so names missing from the shorter list before have to come
    // in as well.
    for (const char *prefix : {"li", "ch", "c"}) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, prefix);
        ASSERT_EQ(index->state().kind(), SearchListState::Kind::searching) << prefix;
        ASSERT_TRUE(view->list()->showsProvisional()) << prefix;
        // Copied now, because the full results are about to replace these rows in the same list.
        const QStringList quick = rowTexts(view->list());
        ASSERT_TRUE(test::waitUntil([&] { return index->state().kind() == SearchListState::Kind::searched; }))
            << prefix;
        EXPECT_FALSE(view->list()->showsProvisional()) << prefix;
        // The two lists must be equal, not merely alike: the exchange is then invisible and no row
        // moves under the pointer.
        EXPECT_EQ(quick, rowTexts(view->list())) << prefix << ": the same names, in the same sections";
    }
}
