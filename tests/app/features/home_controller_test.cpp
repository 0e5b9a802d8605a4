// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/features/home/home_controller.h"
#include "app/features/home/tab_controller.h"
#include "app/features/search_list/search_list_controller.h"
#include "app/features/search_list/search_list_service.h"
#include "app/utils/event_bus.h"
#include "support/closed_services.h"
#include "support/test_support.h"
#include "support/snackbars.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace qly {
// Tests the workspace controller without any widgets: how topics are opened, walked through,
// closed and announced. A tab is a history of topics with a position in it, and page 0 is the
// navigator, so tab i is on page i + 1. The tests call the controller, then compare the tabs, the
// selected page and the whole state. HomeFixture supplies a controller on closed services with a
// search that finds nothing. This operator lets GoogleTest print a tab when a comparison fails,
// and it stands in the tab's own namespace so that the lookup finds it.
inline std::ostream &operator<<(std::ostream &os, const OpenedTab &tab)
{
    return os << tab.toString().toStdString();
}
} // namespace qly

using namespace qly;
using namespace std::chrono_literals;

namespace {

// Answers every search with nothing and remembers what it was asked.
class RecordingSearch final : public SearchService {
public:
    // The query is taken by value, so the coroutine owns its text for as long as it runs. It is
    // recorded when the body runs, which lets a test see how often a search was really made.
    QCoro::Task<QList<RawTopic>> search(QString query) override
    {
        queries << query;
        co_return QList<RawTopic>{};
    }
    QStringList queries;
};

// A workspace controller as the application makes it, kept alive as the home view keeps it.
struct HomeFixture {
    // Overrides the two controllers on top of the closed services. The back-press window is a
    // parameter so that a test can wait for it to pass without taking long.
    explicit HomeFixture(std::chrono::milliseconds backPressWindow = 2s)
        : container({test::closedServices(), searchControllerProvider.overrideWith([searches = searches](Ref &) {
                         auto controller = std::make_shared<SearchListController>(
                             searches, SearchListController::Config{false, false}, 20ms);
                         controller->init();
                         return controller;
                     }),
                     homeControllerProvider.overrideWith([backPressWindow](Ref &ref) {
                         // The controller gets a weak reference to its provider's ref, so the two
                         // do not keep each other alive.
                         return std::make_shared<HomeController>(ref.read(eventBusProvider), ref.weak_from_this(),
                                                                 backPressWindow);
                     })})
    {
        // Subscribed before the first read. The subscription keeps the provider in use, as the
        // last test shows by letting it go.
        alive = container.listen(homeControllerProvider, [](const auto &) {});
        home = container.read(homeControllerProvider);
        QObject ticker;
        home->setTickerProvider(&ticker);
    }
    QList<OpenedTab> tabs() const { return home->state().openedTabs; }
    int page() const { return home->selectedPage(); }
    // Counts the navigator page too, so it is one more than the number of tabs.
    int pageCount() const { return home->tabController()->length(); }

    // Declared before the container because the override copies this pointer while the container
    // is being built. Both then share one recorder.
    std::shared_ptr<RecordingSearch> searches = std::make_shared<RecordingSearch>();
    ProviderContainer container;
    Subscription alive;
    std::shared_ptr<HomeController> home;
};

using Arrange = std::function<void(HomeController &)>;

// Tabs A {[1, 2], index 1} and B {[3], index 0}, B selected.
void twoTabs(HomeController &home)
{
    // Without the new-tab flag the first topic makes a tab and the second is added to its history.
    // The third, with the flag, gets its own tab and the selection.
    home.openTopic(1);
    home.openTopic(2);
    home.openTopic(3, true);
}

// Pages [navigator, T0 = 10, T1 = 11, T2 = 12], T2 selected.
void threeTabs(HomeController &home)
{
    // Leaves page 3 selected, since each new tab is selected as it opens.
    home.openTopic(10);
    home.openTopic(11, true);
    home.openTopic(12, true);
}

} // namespace

TEST(HomeState, ValuesTextFormsAndDerivedValues)
{
    // A tab is a list of topics and an index into it. Index 2 of [1, 5, 9] shows topic 9.
    const OpenedTab a({1, 5, 9}, 2);
    EXPECT_EQ(a.openedTopic(), 9);
    EXPECT_EQ(a.toString(), "OpenedTab(topics: [1, 5, 9], index: 2)");
    EXPECT_EQ(a, OpenedTab({1, 5, 9}, 2)) << "equal values, although different tabs";
    // Equality looks at the values, while identity tells two tabs apart that happen to hold the
    // same history.
    EXPECT_NE(a.identity(), OpenedTab({1, 5, 9}, 2).identity());
    // Moving within the history gives a new value but still the same tab.
    EXPECT_EQ(a.withIndex(0).identity(), a.identity());
    EXPECT_NE(a, OpenedTab({5, 1, 9}, 2)) << "the history's order counts";
    EXPECT_NE(qHash(a), qHash(OpenedTab({5, 1, 9}, 2)));
    EXPECT_NE(a, a.withIndex(1));
    // A tab always shows something: an empty history is refused, and the index must lie between 0
    // and the size less one.
    EXPECT_THROW(OpenedTab({}, 0), std::invalid_argument);
    EXPECT_THROW(OpenedTab({1}, 1), std::invalid_argument);
    EXPECT_THROW(OpenedTab({1}, -1), std::invalid_argument);

    HomeState state;
    EXPECT_EQ(state.toString(), "HomeState(navigationRailIndex: 0, sideMenuOpen: false, notesSidebarOpen: false, "
                                "openedTabs: [], translation: null)");
    state.openedTabs = {a, OpenedTab({7}, 0)};
    state.translation = Translation{"Spanish", "es"};
    EXPECT_EQ(state.toString(),
              "HomeState(navigationRailIndex: 0, sideMenuOpen: false, notesSidebarOpen: false, "
              "openedTabs: [OpenedTab(topics: [1, 5, 9], index: 2), OpenedTab(topics: [7], index: 0)], "
              "translation: Translation(language: Spanish, code: es))");
    EXPECT_EQ(state.currentOpenedTab(0), std::nullopt) << "the navigator page has no tab";
    // The argument is a page and not a position in openedTabs: page 1 is the first tab, page 2 the
    // second, and page 3 lies past the end.
    EXPECT_EQ(state.currentOpenedTab(1), a);
    EXPECT_EQ(state.currentOpenedTab(3), std::nullopt);
    EXPECT_EQ(state.currentSelectedTopic(2), 7);
    EXPECT_TRUE(state.topicOpened(9));
    EXPECT_FALSE(state.topicOpened(5)) << "only the shown topic counts";

    HomeState copy = state;
    EXPECT_EQ(copy, state);
    EXPECT_EQ(qHash(copy), qHash(state));
    // Dropping the language alone must change both the equality and the hash, so a change of
    // language counts as a change of state.
    copy.translation.reset();
    EXPECT_NE(copy, state);
    std::unordered_set<size_t> hashes{qHash(state), qHash(copy), qHash(HomeState{})};
    EXPECT_EQ(hashes.size(), 3u);
}

TEST(HomeController, OpensInTheTabHoldingTheTopicTheMainTabOrANewTab)
{
    // Each case arranges some tabs, opens one topic and gives the tabs and the page expected
    // afterwards.
    struct Case {
        const char *name;
        Arrange setup;
        qint64 topic;
        bool newTab;
        QList<OpenedTab> tabs;
        int page;
    };
    // A topic goes to a tab that has it anywhere in its history, else to the first tab, and is
    // appended even if it is already the one shown: 3 opened on [3] gives [3, 3] at index 1. With
    // the new-tab flag, a tab that shows the topic is removed and a fresh one is added at the end,
    // so 11 opened on 10, 11, 12 leaves 10, 12, 11 with page 3 selected.
    const Case cases[] = {
        {"empty workspace", [](HomeController &) {}, 5, false, {OpenedTab({5}, 0)}, 1},
        {"empty workspace, new tab", [](HomeController &) {}, 5, true, {OpenedTab({5}, 0)}, 1},
        {"no tab holds it: the main tab", twoTabs, 7, false, {OpenedTab({1, 2, 7}, 2), OpenedTab({3}, 0)}, 1},
        {"the tab holding it", twoTabs, 3, false, {OpenedTab({1, 2}, 1), OpenedTab({3, 3}, 1)}, 2},
        {"held further back in a history", twoTabs, 1, false, {OpenedTab({1, 2, 1}, 2), OpenedTab({3}, 0)}, 1},
        {"new tab beside a history that holds it",
         [](HomeController &h) {
             // Topic 5 ends up behind 9 in the history and is not shown, so a new tab for it
             // leaves this one alone.
             h.openTopic(1);
             h.openTopic(5);
             h.openTopic(9);
         },
         5,
         true,
         {OpenedTab({1, 5, 9}, 2), OpenedTab({5}, 0)},
         2},
        {"new tab replaces the tab showing it",
         [](HomeController &h) {
             // Here the topic opened is 9, the one shown, so this tab goes together with its
             // history.
             h.openTopic(1);
             h.openTopic(5);
             h.openTopic(9);
         },
         9,
         true,
         {OpenedTab({9}, 0)},
         1},
        {"new tab replaces a tab in the middle",
         threeTabs,
         11,
         true,
         {OpenedTab({10}, 0), OpenedTab({12}, 0), OpenedTab({11}, 0)},
         3},
        {"history is never cut",
         [](HomeController &h) {
             h.openTopic(1);
             h.openTopic(2);
             h.openTopic(3);
             // Goes back to topic 1 before opening 4. The entries ahead are kept and 4 is put
             // after them, giving [1, 2, 3, 4] at index 3 and not [1, 4].
             h.changeOpenedTopicIndex(0);
         },
         4,
         false,
         {OpenedTab({1, 2, 3, 4}, 3)},
         1},
    };
    for (const Case &c : cases) {
        HomeFixture w;
        c.setup(*w.home);
        // The menu is opened first so that finding it closed afterwards proves something.
        w.home->toggleSideBar(true);
        w.home->openTopic(c.topic, c.newTab);
        EXPECT_EQ(w.tabs(), c.tabs) << c.name;
        EXPECT_EQ(w.page(), c.page) << c.name;
        EXPECT_EQ(w.pageCount(), c.tabs.size() + 1) << c.name;
        EXPECT_FALSE(w.home->state().sideMenuOpen) << c.name << ": opening closes the small-screen menu";
    }
}

TEST(HomeController, BackAndForwardMoveInTheSelectedTabsHistoryWithinItsLimits)
{
    HomeFixture w;
    w.home->openTopic(1);
    w.home->openTopic(2);
    w.home->openTopic(3);
    w.home->openTopic(8, true);
    w.home->previousTab(); // the tab with [1, 2, 3]
    ASSERT_EQ(w.page(), 1);
    EXPECT_TRUE(w.home->canTopicGoBack());
    EXPECT_FALSE(w.home->canTopicGoForward()) << "at its last entry";
    // At the last entry this must change nothing, neither wrapping round nor running past the end.
    w.home->openedTopicGoForward();
    EXPECT_EQ(w.tabs().at(0), OpenedTab({1, 2, 3}, 2));
    w.home->openedTopicGoBack();
    w.home->openedTopicGoBack();
    EXPECT_EQ(w.tabs().at(0), OpenedTab({1, 2, 3}, 0));
    EXPECT_FALSE(w.home->canTopicGoBack());
    w.home->openedTopicGoBack();
    EXPECT_EQ(w.tabs().at(0), OpenedTab({1, 2, 3}, 0)) << "nothing before the first entry";
    w.home->openedTopicGoForward();
    EXPECT_EQ(w.tabs().at(0), OpenedTab({1, 2, 3}, 1));
    EXPECT_EQ(w.tabs().at(1), OpenedTab({8}, 0)) << "other tabs are untouched";
    EXPECT_EQ(w.page(), 1) << "the selection stays";

    w.home->previousTab();
    ASSERT_EQ(w.page(), 0);
    EXPECT_FALSE(w.home->canTopicGoBack());
    EXPECT_FALSE(w.home->canTopicGoForward());
    // A copy of the whole state, so the comparison after the three calls covers the panels and the
    // language as well as the tabs.
    const HomeState before = w.home->state();
    w.home->openedTopicGoBack();
    w.home->openedTopicGoForward();
    w.home->closeCurrentTab();
    EXPECT_EQ(w.home->state(), before) << "the navigator page has no history and cannot close";
}

TEST(HomeController, ClosingATabSelectsItsLeftNeighbourInTheNewRow)
{
    struct Case {
        const char *name;
        // A page number, where 0 is the navigator and T0 is page 1. The position closed counts
        // from 0 without the navigator.
        int selected;
        qint64 closed; // position in openedTabs
        int page;
        QList<qint64> remaining;
    };
    // If the selected tab itself closes, the page before it is selected. If another one closes,
    // the selection moves to the left neighbour of the selected tab in the new row: with T2 on
    // page 3, closing T0 puts T2 on page 2, so page 1 is selected. It stops at page 0, and a
    // position with no tab changes nothing.
    const Case cases[] = {
        {"T2 selected, close T2", 3, 2, 2, {10, 11}},        {"T2 selected, close T0", 3, 0, 1, {11, 12}},
        {"T1 selected, close T1", 2, 1, 1, {10, 12}},        {"T0 selected, close T0", 1, 0, 0, {11, 12}},
        {"T0 selected, close T2", 1, 2, 0, {10, 11}},        {"navigator selected, close T0", 0, 0, 0, {11, 12}},
        {"navigator selected, close T2", 0, 2, 0, {10, 11}}, {"a position with no tab", 3, 3, 3, {10, 11, 12}},
    };
    for (const Case &c : cases) {
        HomeFixture w;
        threeTabs(*w.home);
        w.home->tabController()->animateTo(c.selected);
        w.home->removeTopicTab(c.closed);
        QList<qint64> shown;
        for (const OpenedTab &tab : w.tabs())
            shown << tab.openedTopic();
        EXPECT_EQ(shown, c.remaining) << c.name;
        EXPECT_EQ(w.page(), c.page) << c.name;
        EXPECT_EQ(w.pageCount(), c.remaining.size() + 1) << c.name;
    }

    HomeFixture w;
    threeTabs(*w.home);
    w.home->removeTopicTabById(99);
    EXPECT_EQ(w.tabs().size(), 3) << "no tab holds 99";
    w.home->openTopic(13); // into the main tab: T0 [10, 13]
    // The main tab now shows 10 and has 13 only in its history, so opening 13 as a new tab does
    // not replace it.
    w.home->openedTopicGoBack();
    w.home->openTopic(13, true); // no tab shows 13: a fourth tab
    ASSERT_EQ(w.tabs(),
              (QList<OpenedTab>{OpenedTab({10, 13}, 0), OpenedTab({11}, 0), OpenedTab({12}, 0), OpenedTab({13}, 0)}));
    // Two tabs hold 13. The first goes although it shows 10, and the selection falls from page 4
    // to 2: one for the tab gone from the left, one for the left neighbour.
    w.home->removeTopicTabById(13);
    EXPECT_EQ(w.tabs(), (QList<OpenedTab>{OpenedTab({11}, 0), OpenedTab({12}, 0), OpenedTab({13}, 0)}))
        << "the first tab whose history holds it";
    EXPECT_EQ(w.page(), 2);
    w.home->closeCurrentTab(); // T12 goes, T11 is selected
    EXPECT_EQ(w.page(), 1);
    w.home->closeCurrentTab();
    EXPECT_EQ(w.page(), 0);
    w.home->closeCurrentTab();
    EXPECT_EQ(w.tabs(), QList<OpenedTab>{OpenedTab({13}, 0)}) << "nothing closes on the navigator page";
    w.home->removeTopicTab(0);
    EXPECT_TRUE(w.tabs().isEmpty()) << "closing the last tab leaves the navigator alone";
    EXPECT_EQ(w.page(), 0);
    EXPECT_EQ(w.pageCount(), 1);
}

TEST(HomeController, NextAndPreviousStopAtTheEndsOfTheRow)
{
    HomeFixture w;
    EXPECT_FALSE(w.home->canGoToNextTab());
    EXPECT_FALSE(w.home->canGoToPreviousTab());
    threeTabs(*w.home);
    EXPECT_EQ(w.page(), 3);
    EXPECT_FALSE(w.home->canGoToNextTab());
    w.home->nextTab();
    EXPECT_EQ(w.page(), 3);
    // Four steps from page 3. The third reaches the navigator and the fourth stays there.
    for (int expected : {2, 1, 0, 0}) {
        w.home->previousTab();
        EXPECT_EQ(w.page(), expected);
    }
    EXPECT_FALSE(w.home->canGoToPreviousTab());
    w.home->nextTab();
    EXPECT_EQ(w.page(), 1);
}

TEST(HomeController, SearchShowsTheSearchPanelAndMenuSelectionsAreAnnounced)
{
    HomeFixture w;
    int railTaps = 0;
    // Counts the announcements. They may arrive after the call that causes them, so the counts
    // below are waited for.
    Subscription taps = w.container.read(eventBusProvider)->on<NavigationRailTappedEvent>([&](const auto &) {
        ++railTaps;
    });
    EXPECT_EQ(w.home->highlightTerm(), std::nullopt);
    w.home->search("Liver");
    EXPECT_EQ(w.home->state().navigationRailIndex, 1);
    auto search = w.container.read(searchControllerProvider);
    // Read with no wait in between: the panel must already be searching when the call returns,
    // before there is an answer.
    EXPECT_EQ(search->state(), SearchListState::searching("Liver")) << "the field shows the term at once";
    ASSERT_TRUE(test::waitUntil([&] { return search->state().kind() == SearchListState::Kind::searched; }));
    // One entry means that setting the term and running the search did not ask the service twice.
    EXPECT_EQ(w.searches->queries, QStringList{"Liver"});
    EXPECT_EQ(w.home->highlightTerm(), "Liver") << "the pages mark the query while Search is shown";
    // Search selects its own panel, and that counts as a tap just as a choice in the menu does.
    ASSERT_TRUE(test::waitUntil([&] { return railTaps == 1; }));
    w.home->onDestinationSelected(4);
    EXPECT_EQ(w.home->state().navigationRailIndex, 4);
    EXPECT_EQ(w.home->highlightTerm(), std::nullopt) << "not while another panel is shown";
    ASSERT_TRUE(test::waitUntil([&] { return railTaps == 2; }));

    w.home->translate(Translation{"Spanish", "es"});
    EXPECT_EQ(w.home->state().translation, (Translation{"Spanish", "es"}));
}

// What the features see through the workspace interface follows the tabs, the selected page,
// the side menu, the search's query and the language, and stops once the watch is cancelled.
TEST(HomeController, TheWorkspaceStateFollowsEverythingItIsMadeOf)
{
    HomeFixture w;
    std::shared_ptr<Workspace> workspace = w.container.read(workspaceProvider);
    // The provider must give the controller itself and not a copy. The cast turns the controller's
    // pointer into one to its Workspace base, so that the addresses can be compared.
    ASSERT_EQ(workspace.get(), static_cast<Workspace *>(w.home.get()));
    QList<WorkspaceState> seen;
    Subscription watch = workspace->watchWorkspace([&](const WorkspaceState &state) { seen << state; });
    ASSERT_EQ(seen.size(), 1) << "told at once";
    EXPECT_EQ(seen.last(), WorkspaceState{}) << "nothing open: the navigator page";

    workspace->openTopic(10);
    workspace->openTopic(11, true);
    EXPECT_EQ(seen.last().selectedTopic, 11);
    // One topic for each tab, the one it shows, in the order of the tabs.
    EXPECT_EQ(seen.last().shownTopics, (QList<qint64>{10, 11}));
    EXPECT_TRUE(seen.last().shows(10));
    workspace->openTopic(12); // on the main tab: 10 goes back in its history
    EXPECT_EQ(seen.last().shownTopics, (QList<qint64>{12, 11}));
    EXPECT_FALSE(seen.last().shows(10));
    EXPECT_EQ(seen.last().selectedTopic, 12);
    // The tabs do not change here, so the watcher has to be told about the page on its own
    // account.
    w.home->nextTab(); // only the page moves
    EXPECT_EQ(seen.last().selectedTopic, 11);
    workspace->closeTopic(10); // the main tab has it in its history
    EXPECT_EQ(seen.last().shownTopics, QList<qint64>{11});

    workspace->search("Spleen");
    EXPECT_EQ(seen.last().sideMenuEntry, 1);
    EXPECT_EQ(seen.last().markedTerm, "Spleen");
    // Sent straight to the search controller, past the workspace, to show that its query is
    // watched as well.
    w.container.read(searchControllerProvider)->queryChanged("Liver", true); // typed in the panel
    EXPECT_EQ(seen.last().markedTerm, "Liver");
    workspace->onDestinationSelected(3);
    EXPECT_EQ(seen.last().markedTerm, std::nullopt);

    // Counts from here on, so that the two calls below can be told apart from the earlier
    // messages.
    const qsizetype before = seen.size();
    workspace->translate(Translation{"Spanish", "es"});
    workspace->translate(Translation{"Spanish", "es"});
    EXPECT_EQ(seen.size(), before + 2) << "the same language chosen again is told again";
    EXPECT_EQ(seen.last().translation, (Translation{"Spanish", "es"}));

    watch.cancel();
    workspace->openTopic(13, true);
    // The tab opened after the cancel must leave the count as it was.
    EXPECT_EQ(seen.size(), before + 2);
}

TEST(HomeController, TogglesFlipOrSetTheSideMenuAndTheNotesPanel)
{
    HomeFixture w;
    w.home->toggleSideBar();
    EXPECT_TRUE(w.home->state().sideMenuOpen);
    w.home->toggleSideBar();
    EXPECT_FALSE(w.home->state().sideMenuOpen) << "twice returns it";
    // With an argument the call sets the value and does not flip it, so closing a closed menu
    // leaves it closed.
    w.home->toggleSideBar(false);
    EXPECT_FALSE(w.home->state().sideMenuOpen);
    w.home->toogleNotesSidebar();
    EXPECT_TRUE(w.home->state().notesSidebarOpen);
    w.home->toogleNotesSidebar(true);
    EXPECT_TRUE(w.home->state().notesSidebarOpen);
    // Closed first, so that the open panel below can only come from opening the note's topic.
    w.home->toogleNotesSidebar(false);
    w.home->openNoteTopic(5);
    EXPECT_EQ(w.tabs(), QList<OpenedTab>{OpenedTab({5}, 0)});
    EXPECT_TRUE(w.home->state().notesSidebarOpen) << "a note's topic opens with the notes";
}

TEST(HomeController, TwoBackRequestsWithinTheWindowCloseAndHistoryGoesFirst)
{
    // Short enough to wait out in a test, yet long enough for two requests made one after the
    // other.
    const auto window = 300ms;
    HomeFixture w(window);
    QStringList snackbars;
    Subscription messages = test::recordSnackbars(w.container, snackbars);
    w.home->openTopic(1);
    w.home->openTopic(2);
    // With a history to go back in, the request is used up there: it moves the index from 1 to 0
    // and does not count towards closing.
    EXPECT_FALSE(test::await(w.home->onWillPop())) << "goes back in the history instead";
    EXPECT_EQ(w.tabs().at(0).index(), 0);
    EXPECT_EQ(w.home->backPressCount(), 0);

    // Within the window (as 1.5 s of 2 s): the second request closes.
    EXPECT_FALSE(test::await(w.home->onWillPop()));
    EXPECT_TRUE(test::await(w.home->onWillPop()));
    // Closing resets the count, so the next request is a first one again.
    EXPECT_EQ(w.home->backPressCount(), 0);
    ASSERT_TRUE(test::waitUntil([&] { return snackbars.size() == 2; }));
    EXPECT_EQ(snackbars, (QStringList{"Press back again to exit", "Press back again to exit"}));

    // After the window has passed (as 2.5 s): each request is a first one again.
    EXPECT_FALSE(test::await(w.home->onWillPop()));
    // No request is made while this waits, so the count has to return to 0 by itself once the
    // window has passed.
    ASSERT_TRUE(test::waitUntil([&] { return w.home->backPressCount() == 0; }));
    EXPECT_FALSE(test::await(w.home->onWillPop()));
    EXPECT_EQ(w.home->backPressCount(), 1);
}

TEST(HomeController, TheProviderDisposesTheControllerWhenTheWorkspaceGoes)
{
    // Uses the application's own provider and not HomeFixture, which would hold a strong pointer
    // to the controller and keep it alive.
    ProviderContainer container({test::closedServices()});
    // Watches the controller without keeping it alive.
    std::weak_ptr<HomeController> weak;
    {
        Subscription alive = container.listen(homeControllerProvider, [](const auto &) {});
        auto home = container.read(homeControllerProvider);
        home->openTopic(3); // works before any view made a selection
        EXPECT_EQ(home->selectedPage(), 1);
        weak = home;
    }
    // Disposal may come later than the end of the block above. It is enough that the controller is
    // no longer mounted, since something else may still hold the object.
    ASSERT_TRUE(test::waitUntil([&] { return weak.expired() || !weak.lock()->mounted(); }));
    if (auto left = weak.lock()) {
        EXPECT_EQ(left->tabController(), nullptr);
        left->openTopic(4);
        // The one tab is the one opened for topic 3 before disposal. Topic 4 must add nothing.
        EXPECT_EQ(left->state().openedTabs.size(), 1) << "a disposed controller changes nothing";
    }
}
