// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/features/home/home_controller.h"
#include "app/features/home/home_view.h"
#include "app/features/home/tab_controller.h"
#include "app/features/home/workspace_slots.h"
#include "app/features/hotkeys/hotkeys_actions_intents.h"
#include "app/features/hotkeys/hotkeys_global_register.h"
#include "app/features/html_view/desktop_html_view.h"
#include "app/features/topic/topic_controller.h"
#include "app/features/topic/topic_view.h"
#include "app/shared/services/local_storage.h"
#include "app/shared/services/reader_settings.h"
#include "app/shared/views/route_stack.h"
#include "app/utils/debouncer.h"
#include "app/utils/event_bus.h"
#include "app/utils/theme.h"
#include "support/content_fixture.h"
#include "support/fake_plugins.h"
#include "support/workspace_screen.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace qly;
using namespace std::chrono_literals;

namespace {

// Topics 100 to 103 carry the names, links and long title that the tests compare. The recursive
// query adds 16 more, 200 to 215, for tests that need many tabs. No row has id 4040: the tests
// open that id to see what a topic missing from the database does, so it must stay unused here.
const QByteArray rows = R"sql(
INSERT INTO xenon_data (id, parent, title, body) VALUES
 (6, 0, 'Plant Foods', '<p>Plants</p>'),
 (100, 6, 'Kale', '<p>Kale is a <a href="101">cabbage</a> with curly leaves, kin to <a href="102">broccoli</a>.</p>'),
 (101, 6, 'Cabbage', '<p>A leafy head, as <a href="100">kale</a> is not.</p>'),
 (102, 6, 'Broccoli', '<p>Green florets.</p>'),
 (103, 6, 'A topic whose name is far too long to fit on any tab of the strip', '<p>Long.</p>');
WITH RECURSIVE n(i) AS (SELECT 200 UNION ALL SELECT i + 1 FROM n WHERE i < 215)
INSERT INTO xenon_data (id, parent, title, body) SELECT i, 6, 'Topic ' || i, '<p>Body ' || i || '</p>' FROM n;
)sql";

// What the features that live in the workspace plug in, made visible for the checks.
struct Slots {
    // The same object is handed to the widgets through a provider override, so whatever is set on
    // it in the constructor is what the workspace finds.
    std::shared_ptr<WorkspaceSlots> slots = std::make_shared<WorkspaceSlots>();
    // The listener the workspace registers through `updatesCount`. A test calls it to push a count
    // as the updates feature would. It is empty until the slot has been used, and the function
    // given to the Subscription empties it again.
    WorkspaceSlots::CountListener updates;
    // The `updatesCount` slot captures `this`, so a Slots must stay at one address once it is
    // built. Screen therefore holds it as a member and passes it by reference.
    explicit Slots(bool withManual = false)
    {
        // Without the flag the `userManual` slot stays unset, which is itself a case under test: a
        // workspace with no manual to open.
        if (withManual)
            slots->userManual = [](ProviderContainer) { return new QLabel("the manual"); };
        slots->notesHeader = [](ProviderContainer) { return new QLabel("Notes"); };
        // The id goes into the text, so a check can tell which topic the notes were made for and
        // not merely that some notes are shown.
        slots->notes = [](ProviderContainer, qint64 id) { return new QLabel(QString("notes of %1").arg(id)); };
        // The entry is made once and told each new topic through its "topicId" property.
        slots->notesEntry = [](ProviderContainer, qint64 id) {
            // This text keeps the id the entry was made with. A later topic shows up in the
            // property alone, which is how the notes test tells an entry that was kept from one
            // that was made anew.
            auto *entry = new QLabel(QString("entry for %1").arg(id));
            entry->setObjectName("notesEntry");
            return entry;
        };
        slots->updatesCount = [this](ProviderContainer, WorkspaceSlots::CountListener listener) {
            updates = std::move(listener);
            return Subscription([this] { updates = nullptr; });
        };
        slots->panels[SidePanelId::bookmarks] = [](ProviderContainer) {
            auto *label = new QLabel("the bookmarks panel");
            label->setObjectName("bookmarksPanel");
            return label;
        };
    }
};

// The workspace screen on a real content database, at the root of a route stack as the
// application shows it.
struct Screen {
    // Builds the workspace and runs its animations to the end, so that a test can read geometry
    // straight away. `withManual` has to reach Slots before the fixture is made, because the
    // override list is built from the finished slots.
    explicit Screen(int width, int height = 700, std::vector<Override> extra = {}, bool withManual = false)
        : plugged(withManual), fixture(rows, withSlots(std::move(extra), plugged))
    {
        routeStack.setHome(view = new HomeView(fixture.container));
        routeStack.resize(width, height);
        routeStack.show();
        home = fixture.home;
        test::finishAnimations(&routeStack);
    }
    // Adds the slots to the overrides of the test. Both constructor arguments meet here so that
    // the whole list is ready when the fixture is initialised, before the constructor body runs.
    static std::vector<Override> withSlots(std::vector<Override> extra, Slots &plugged)
    {
        extra.push_back(workspaceSlotsProvider.overrideWithValue(plugged.slots));
        return extra;
    }
    // A new size can change the layout and start animations; they are finished here so that the
    // geometry read next is the final one.
    void resize(int width, int height = 700)
    {
        routeStack.resize(width, height);
        test::finishAnimations(&routeStack);
    }
    QList<HomeViewTab *> tabs() const { return view->body()->tabBar()->tabs(); }
    // Page 0 is the navigator, so the tab at page n belongs to `openedTabs[n - 1]`. The text is
    // the whole title even where the tab paints it cut.
    QString title(int page) const { return static_cast<ElidedLabel *>(tabs().at(page)->title())->text(); }
    // Gives null while the navigator page is selected, since that page is not a TopicTabPage, and
    // also while a topic page has no view yet.
    TopicView *shownTopic() const
    {
        auto *page = qobject_cast<TopicTabPage *>(view->body()->pages()->currentWidget());
        return page ? page->currentTopicView() : nullptr;
    }
    // Each link of the chain may still be missing while a topic loads, so they are tested in order
    // and the first null ends the check. Rendered HTML that is not empty is the sign that the
    // topic has really arrived; the id alone would match before its text is there.
    bool showsLoaded(qint64 id) const
    {
        TopicView *topic = shownTopic();
        return topic && topic->controller().topicId() == id && topic->htmlView() && topic->htmlView()->page() &&
               !topic->htmlView()->page()->renderedHtml().isEmpty();
    }

    // The order of these members matters. `fixture` is initialised from `plugged`, and destruction
    // runs backwards: the route stack goes while the container still exists, and the container
    // goes while `plugged.updates`, which the subscription's function writes to, still exists.
    Slots plugged;
    test::ContentFixture fixture;
    RouteStack routeStack;
    HomeView *view = nullptr;
    std::shared_ptr<HomeController> home;
};

// Sends a press, one move and a release straight to the handle, so the whole drag has been handled
// when this returns. The distance goes into both the local and the global position. As in a real
// drag, the move names no button of its own but reports the left one as held, and the release
// reports none held.
void drag(QWidget *handle, int dx)
{
    const QPoint local(handle->width() / 2, handle->height() / 2);
    const QPoint global = handle->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(handle, &press);
    QMouseEvent move(QEvent::MouseMove, local + QPoint(dx, 0), global + QPoint(dx, 0), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(handle, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, local + QPoint(dx, 0), global + QPoint(dx, 0), Qt::LeftButton,
                        Qt::NoButton, {});
    QApplication::sendEvent(handle, &release);
}

// The point of the page where the text of a link is shown, in the browser's viewport.
QPoint linkPoint(TopicView *topic, const QString &text)
{
    // A link's text may span several fragments (its first character carries a text marker):
    // the fragments of one address are read together.
    QTextBrowser *browser = topic->htmlView()->page()->browser();
    // Walks the document fragment by fragment, joining neighbours with the same address in `run`
    // and remembering where the run began in `start`. Once the run contains the wanted text, the
    // point is taken at its middle: for "cabbage", 7 characters long, that is the cursor position
    // `start + 3`.
    QTextDocument *document = browser->document();
    QString href, run;
    int start = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString address = fragment.charFormat().anchorHref();
            // Plain text also resets the run and leaves `href` empty. Two links to one address
            // with words between them are therefore read as two runs, not joined across the gap.
            if (address.isEmpty() || address != href) {
                href = address;
                run.clear();
                start = fragment.position();
            }
            if (address.isEmpty())
                continue;
            run += fragment.text();
            if (run.contains(text)) {
                QTextCursor cursor(document);
                cursor.setPosition(start + static_cast<int>(run.size()) / 2);
                // `cursorRect` answers in the viewport's coordinates, which is where the callers
                // send their mouse events. The point follows the current scrolling and layout, so
                // it should be asked for shortly before it is used.
                return browser->cursorRect(cursor).center();
            }
        }
    }
    // Negative coordinates mean that no link has this text; a caller can check for that before it
    // clicks.
    return {-1, -1};
}

} // namespace

// Checks both sides of the layout limit, 599 and 600 px, on one live view, so that it also covers
// the switch from one layout to the other. The slim bar takes the top 45 px, which leaves 700 - 45
// = 655 for the pages and for the menu layer that slides over them.
TEST(HomeView, BelowSixHundredPixelsTheMenuSlidesOverThePagesUnderASlimBar)
{
    Screen s(599);
    EXPECT_TRUE(s.view->isSmallLayout());
    ASSERT_NE(s.view->appBar(), nullptr);
    EXPECT_EQ(s.view->appBar()->height(), HomeViewSmallScreenAppbar::preferredHeight);
    // The small layout has no draggable side bar, so there is no handle at all. At 600 px the two
    // swap: the bar becomes null and the handle exists.
    EXPECT_EQ(s.view->dragHandle(), nullptr);
    EXPECT_EQ(s.view->body()->tabBar()->height(), 55);
    EXPECT_FALSE(s.view->menuLayer()->isVisible()) << "closed, it lets the pointer through";
    EXPECT_EQ(s.view->body()->geometry(), QRect(0, 45, 599, 655));

    s.view->appBar()->menuButton()->click();
    // The controller's state changes with the click itself, while the layer's visibility and the
    // button's progress are read after the animation has ended.
    EXPECT_TRUE(s.home->state().sideMenuOpen);
    test::finishAnimations(&s.routeStack);
    EXPECT_TRUE(s.view->menuLayer()->isVisible());
    EXPECT_EQ(s.view->menuLayer()->geometry(), QRect(0, 45, 599, 655));
    EXPECT_DOUBLE_EQ(s.view->appBar()->menuButton()->progress(), 1.0);
    s.view->sideMenu()->destination(3)->click();
    test::finishAnimations(&s.routeStack);
    EXPECT_EQ(s.view->sideBar()->title(), "Bookmarks");
    EXPECT_NE(s.view->sideBar()->findChild<QLabel *>("bookmarksPanel"), nullptr);
    s.view->appBar()->menuButton()->click();
    test::finishAnimations(&s.routeStack);
    EXPECT_FALSE(s.view->menuLayer()->isVisible());

    // One pixel more is enough for the large layout. "Bookmarks", chosen in the small layout, must
    // still be the title after the widgets have been arranged anew.
    s.resize(600);
    EXPECT_FALSE(s.view->isSmallLayout());
    EXPECT_EQ(s.view->appBar(), nullptr);
    ASSERT_NE(s.view->dragHandle(), nullptr);
    EXPECT_EQ(s.view->dragHandle()->cursor().shape(), Qt::SizeHorCursor);
    EXPECT_EQ(s.view->body()->tabBar()->height(), 45);
    EXPECT_EQ(s.view->sideBar()->title(), "Bookmarks") << "the selected entry is the controller's";

    // On 350 px with the menu open the side bar fills the width beside the rail.
    s.resize(350);
    s.home->toggleSideBar(true);
    test::finishAnimations(&s.routeStack);
    EXPECT_EQ(s.view->sideMenu()->width() + s.view->sideBar()->width(), 350);
}

// The view keeps two widths: the stored one, which adds up every drag without limits, and the
// shown one, held between 200 px and the window's width less 200. The steps build on one another
// from the starting 300, so their order cannot be changed without new numbers.
TEST(HomeView, TheSideBarFollowsItsDraggedWidthWithinTheWindowsLimits)
{
    Screen s(1000);
    EXPECT_EQ(s.view->shownSideBarWidth(), 300);
    EXPECT_EQ(s.view->sideBar()->width(), 300);
    // Traced: 300 + 600 = 900, shown as 800; 900 - 1300 = -400, shown as 200; -400 + 50 = -350,
    // still 200; -350 + 600 = 250, which is within the limits and shown as it is.
    const struct {
        int dx;
        qreal stored;
        int shown;
    } steps[] = {
        {600, 900, 800},    // the widest: the window less 200
        {-1300, -400, 200}, // the narrowest
        {50, -350, 200},    // still held at the limit: the stored width is back inside only later
        {600, 250, 250},
    };
    for (const auto &step : steps) {
        drag(s.view->dragHandle(), step.dx);
        EXPECT_DOUBLE_EQ(s.view->storedSideBarWidth(), step.stored) << step.dx;
        EXPECT_EQ(s.view->sideBar()->width(), step.shown) << step.dx;
        EXPECT_EQ(s.view->dragHandle()->x(), s.view->sideMenu()->width() + step.shown) << step.dx;
        // `QRect::right()` is the last column inside the rectangle, x + width - 1, so the body
        // begins one pixel further on, with neither gap nor overlap.
        EXPECT_EQ(s.view->body()->x(), s.view->dragHandle()->geometry().right() + 1) << step.dx;
    }
}

// Drags the bar once, then starts the workspace again on the same preferences with a good value
// and three bad ones. The preferences are held by a shared pointer outside the screens, which is
// what lets a value live on from one start to the next.
TEST(HomeView, TheSideBarComesBackAtTheWidthItWasDraggedTo)
{
    auto preferences = std::make_shared<test::MemoryPreferences>();
    preferences->values.insert("saw_tutorial", true);
    auto storage = std::make_shared<LocalStoragePrefsImpl>([preferences] { return preferences; });
    test::await(storage->init());
    const std::vector<Override> overrides{localStorageProvider.overrideWithValue(storage)};
    {
        Screen s(1000, 700, overrides);
        drag(s.view->dragHandle(), 120);
        EXPECT_EQ(s.view->shownSideBarWidth(), 420);
        // The default 300 plus 120 makes 420, and the width is kept as text. The write comes some
        // time after the drag, so the test waits for it; the screen has to stay alive until then.
        ASSERT_TRUE(test::waitUntil([&] { return preferences->values.value("side_bar_width").toString() == "420"; }))
            << "stored once the drag rests";
    }
    // A restart, as the program starts: the settings are read before the workspace is made.
    for (const auto &[stored, shown] : std::vector<std::pair<QVariant, int>>{
             {QString("420"), 420}, {QString("wide"), 300}, {QString("50"), 300}, {true, 300}}) {
        // Only the first value is taken up. Text that is no number and a value of another type
        // give the default 300, and so does "50": a stored width below the limit is dropped, not
        // raised to 200.
        preferences->values.insert("side_bar_width", stored);
        // Screen makes its HomeView in the constructor, which leaves no moment to load the
        // settings first. The parts are put together by hand here so that the load comes before
        // the view.
        test::ContentFixture probe(rows, overrides);
        test::await(probe.container.read(readerSettingsProvider)->load());
        RouteStack routeStack;
        auto *view = new HomeView(probe.container);
        routeStack.setHome(view);
        routeStack.resize(1000, 700);
        routeStack.show();
        test::finishAnimations(&routeStack);
        EXPECT_EQ(view->shownSideBarWidth(), shown) << stored.toString().toStdString();
    }
}

// Fifteen topics are opened, 100 on page 1 and 200 to 213 on pages 2 to 15, which is more than the
// strip can show. The pages are then visited forwards and backwards, so that the strip has to
// scroll both ways.
TEST(HomeView, TheSelectedTabAlignsToTheStripsEndEdgeAndTabsAreRuledInTheOutlineColour)
{
    Screen s(1000);
    s.home->openTopic(100);
    for (qint64 id = 200; id <= 213; ++id)
        s.home->openTopic(id, true);
    test::finishAnimations(&s.routeStack);
    QScrollArea *strip = s.view->body()->tabBar()->strip();
    const int stripWidth = strip->width();
    // Page, and where its tab must then end: at the strip's end edge, or where it stands when
    // the strip cannot scroll so far back.
    for (int page : {15, 12, 13, 2, 9}) {
        s.home->tabController()->animateTo(page);
        test::finishAnimations(&s.routeStack);
        const HomeViewTab *tab = s.tabs().at(page);
        // The tab's x is measured in the scrolled content; taking off the scroll value turns its
        // end into a position within the visible strip.
        const int end = tab->x() + tab->width() - strip->horizontalScrollBar()->value();
        // A tab whose end lies before the strip's width could reach the end edge only with a
        // negative scroll value. For such a tab the strip must rest at 0 instead.
        if (tab->x() + tab->width() >= stripWidth)
            EXPECT_EQ(end, stripWidth) << "page " << page << ": its end at the strip's end edge";
        else
            EXPECT_EQ(strip->horizontalScrollBar()->value(), 0) << "page " << page;
    }
    // Page 3 is not the selected one at this point, as the loop ends on page 9. The pixel is taken
    // from the tab's first column at half its height.
    const QImage tab = s.tabs().at(3)->grab().toImage();
    EXPECT_EQ(QColor(tab.pixel(0, tab.height() / 2)), AppTheme::scheme().outline) << "its border line";
}

// Reads the pages right after the change, before any event loop runs, because a fade or a leftover
// picture would be gone once the animations had finished. It does so with the interface effects of
// Qt turned on and off.
TEST(HomeView, ChangingThePageShowsTheNewOneAtOnceWithNothingOverIt)
{
    Screen s(1000);
    s.home->openTopic(100);
    s.home->openTopic(101, true);
    test::finishAnimations(&s.routeStack);
    // The setting belongs to the whole application, so its old value is put back at the end;
    // otherwise it would leak into the tests that run after this one.
    const bool was = QApplication::isEffectEnabled(Qt::UI_General);
    for (bool effects : {true, false}) {
        QApplication::setEffectEnabled(Qt::UI_General, effects);
        s.home->previousTab();
        QWidget *pages = s.view->body()->pages();
        EXPECT_EQ(s.view->body()->pages()->currentIndex(), s.home->selectedPage()) << "the new page at once";
        // Nothing but the pages themselves stands in the page area: no picture of the old page
        // fading out over the new one.
        for (QWidget *child : pages->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            EXPECT_TRUE(!child->isVisible() || child == s.view->body()->pages()->currentWidget())
                << child->metaObject()->className() << " over the new page, effects " << effects;
        // Returns to the page the round began on, so that the second round changes the same pair
        // of pages.
        s.home->nextTab();
        test::finishAnimations(&s.routeStack);
        test::settle();
    }
    QApplication::setEffectEnabled(Qt::UI_General, was);
}

// Uses a strip of exactly 500 px so that the widths can be given as plain numbers. With two tabs
// there is room to spare; with thirteen the topic tabs are down to 60 px and the strip has to
// scroll.
TEST(HomeView, TabsShareTheStripWithinTheirLimitsAndCloseButtonsNeedRoom)
{
    Screen s(1000);
    s.home->openTopic(100);
    test::finishAnimations(&s.routeStack);
    // Make the strip exactly 500 px wide.
    QScrollArea *strip = s.view->body()->tabBar()->strip();
    // The strip gains or loses as many pixels as the window does, so the window is widened by
    // whatever the strip lacks to 500. The assertion after it stops the test if that relation ever
    // changes, since the widths below would mean nothing then.
    s.resize(1000 + 500 - strip->width());
    ASSERT_EQ(strip->width(), 500);

    // Finishes the animations before it measures, because tabs change their widths gradually.
    // Further down it is called for that effect alone and its result is ignored.
    auto widths = [&] {
        test::finishAnimations(&s.routeStack);
        QList<int> result;
        for (HomeViewTab *tab : s.tabs())
            result << tab->width();
        return result;
    };
    // The navigator's tab takes 50 px while another is selected and 200 when selected itself. The
    // topic tab has 200 either way, as even 200 + 200 = 400 fits into 500.
    EXPECT_EQ(widths(), (QList<int>{50, 200})) << "the topic tab selected";
    s.home->previousTab();
    EXPECT_EQ(widths(), (QList<int>{200, 200})) << "the navigator selected";
    EXPECT_EQ(s.tabs().at(0)->closeButton(), nullptr) << "the navigator tab never closes";
    EXPECT_TRUE(s.tabs().at(1)->closeButton()->isVisibleTo(s.tabs().at(1)));

    for (int id = 200; id < 211; ++id)
        s.home->openTopic(id, true);
    ASSERT_EQ(s.home->state().openedTabs.size(), 12);
    // Eleven more topics make twelve. 50 + 12 * 60 = 770 px do not fit into 500, so scrolling
    // begins. At 60 px a tab has no room for a close button unless it is the selected one.
    const QList<int> twelve = widths();
    EXPECT_EQ(twelve.mid(1), QList<int>(12, 60));
    EXPECT_EQ(twelve.at(0), 50);
    const int selected = s.home->selectedPage();
    for (int page = 1; page < s.tabs().size(); ++page)
        EXPECT_EQ(s.tabs().at(page)->closeButton()->isVisibleTo(s.tabs().at(page)), page == selected) << page;
    QScrollBar *bar = strip->horizontalScrollBar();
    EXPECT_GT(bar->maximum(), 0) << "the strip scrolls";
    // The selected tab is in view.
    const QRect shown = s.tabs().at(selected)->geometry().translated(-bar->value(), 0);
    EXPECT_GE(shown.left(), 0);
    EXPECT_LE(shown.right(), strip->viewport()->width());
    s.home->tabController()->animateTo(0);
    widths();
    EXPECT_EQ(bar->value(), 0) << "back to the navigator tab at the strip's start";
    // One notch of an ordinary vertical wheel. The bar stands at 0 beforehand, so any value above
    // that must come from this event.
    QWheelEvent wheel(QPointF(10, 10), strip->viewport()->mapToGlobal(QPointF(10, 10)), {}, QPoint(0, -120),
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(strip->viewport(), &wheel);
    EXPECT_GT(bar->value(), 0) << "a wheel turn scrolls the strip sideways";
}

// Closes page 1 in one round and page 2 in the other, each on a fresh screen. Topic 100 is in both
// tabs on purpose: a close button that went by topic instead of by tab would leave the wrong one.
TEST(HomeView, ANewTabIsLoadingUntilItsTopicIsReadAndEachCloseButtonClosesItsOwnTab)
{
    for (int closing : {1, 2}) {
        Screen s(1200);
        // The database's one worker is busy for a while, so the topic is still being read.
        QCoro::Task<DbRows> busy = s.fixture.db->rawQuery(
            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000000) SELECT count(*) FROM c");
        // The title is checked before anything is awaited. The long count still holds the worker,
        // so the topic cannot have been read and the tab has to show its placeholder.
        s.home->openTopic(100);
        EXPECT_EQ(s.title(1), "Loading...");
        test::await(std::move(busy));
        ASSERT_TRUE(test::waitUntil([&] { return s.title(1) == "Kale"; }));
        EXPECT_EQ(s.tabs().at(1)->title()->toolTip(), "Kale");
        s.home->openTopic(101);       // the main tab: [100, 101]
        s.home->openTopic(100, true); // a second tab holding 100: [100]
        ASSERT_TRUE(test::waitUntil([&] { return s.title(1) == "Cabbage" && s.title(2) == "Kale"; }));
        test::finishAnimations(&s.routeStack);
        s.tabs().at(closing)->closeButton()->click();
        // Before the click the tabs hold [100, 101] at position 1 and [100] at position 0. Closing
        // page 1 leaves the second, closing page 2 the first, with history and position untouched.
        const QList<OpenedTab> expected = closing == 1 ? QList<OpenedTab>{OpenedTab({100}, 0)}
                                                       : QList<OpenedTab>{OpenedTab({100, 101}, 1)};
        EXPECT_EQ(s.home->state().openedTabs, expected) << closing;
        ASSERT_EQ(s.tabs().size(), 2);
        EXPECT_EQ(s.title(1), closing == 1 ? "Kale" : "Cabbage");
    }
    Screen s(1200);
    s.home->openTopic(103);
    ASSERT_TRUE(test::waitUntil([&] { return s.tabs().at(1)->title()->toolTip().startsWith("A topic whose"); }));
    EXPECT_EQ(s.title(1), "A topic whose name is far too long to fit on any tab of the strip")
        << "cut only when painted; the tooltip holds it whole";

    // A topic that is not in the database opens, then its tab closes.
    s.home->openTopic(4040, true);
    ASSERT_TRUE(test::waitUntil([&] { return s.home->state().openedTabs.size() == 1; }));
    // The navigator and the tab of topic 103 remain. Both the strip and the pages are counted,
    // since the failed tab has to leave each of them.
    EXPECT_EQ(s.tabs().size(), 2);
    EXPECT_EQ(s.view->body()->pages()->count(), 2);
}

// Walks through the tabs with the panel open and reads its labels after each step, then does the
// same with the panel closed. The notes are made again for each topic, while the entry field is
// one widget that is told the new topic.
TEST(HomeView, TheNotesPanelFollowsTheSelectedTab)
{
    Screen s(1200);
    s.home->openTopic(100);
    s.home->openTopic(101, true);
    s.home->tabController()->animateTo(0);
    s.home->toogleNotesSidebar(true);
    test::finishAnimations(&s.routeStack);
    HomeViewNotesSidebar *notes = s.view->notesSidebar();
    EXPECT_TRUE(notes->isVisible());
    EXPECT_EQ(notes->geometry(),
              QRect(s.view->sideMenu()->width(), 0, s.view->sideBar()->width() + SideBarDragHandle::width, 700))
        << "over the side bar, beside the page; the side menu's labels stay in view";
    // Lists the labels that are not hidden within the panel, which also works while the panel
    // itself is closed. A label that has been told a topic is listed by that property, not by its
    // text, so the list shows the topic the entry stands for now.
    auto texts = [&] {
        QStringList result;
        for (QLabel *label : notes->findChildren<QLabel *>()) {
            if (!label->isVisibleTo(notes))
                continue;
            const QVariant told = label->property("topicId");
            result << (told.isValid() ? QString("entry told %1").arg(told.toLongLong()) : label->text());
        }
        return result;
    };
    EXPECT_EQ(texts(), QStringList{"Notes"}) << "the navigator page shows the header only";
    s.home->nextTab();
    // Only the first two labels are compared. The entry has just been made for topic 100, and
    // whether it has also been told that topic is left open.
    EXPECT_EQ(texts().mid(0, 2), (QStringList{"Notes", "notes of 100"}));
    QLabel *entry = notes->findChild<QLabel *>("notesEntry");
    s.home->nextTab();
    EXPECT_EQ(texts(), (QStringList{"Notes", "notes of 101", "entry told 101"}));
    EXPECT_EQ(notes->findChild<QLabel *>("notesEntry"), entry) << "the same entry, so its text stays";
    s.home->previousTab();
    s.home->previousTab();
    EXPECT_EQ(texts(), QStringList{"Notes"}) << "the navigator page again";
    s.home->nextTab();
    s.home->nextTab();
    EXPECT_EQ(texts(), (QStringList{"Notes", "notes of 101", "entry told 101"}));
    s.home->openedTopicGoBack(); // nothing to go back to
    // Without the new-tab flag the topic goes to page 1 although page 2 was selected, and page 1
    // becomes the selected one. That is why the next `nextTab()` leads to topic 101.
    s.home->openTopic(102);      // into the main tab, which is selected
    EXPECT_EQ(texts(), (QStringList{"Notes", "notes of 102", "entry told 102"}));
    s.home->toogleNotesSidebar(false);
    test::finishAnimations(&s.routeStack);
    EXPECT_FALSE(notes->isVisible());

    // Closed, it stays as it was while the tabs change, and catches up when it opens again.
    s.home->nextTab();
    EXPECT_EQ(texts(), (QStringList{"Notes", "notes of 102", "entry told 102"}));
    s.home->toogleNotesSidebar(true);
    EXPECT_EQ(texts(), (QStringList{"Notes", "notes of 101", "entry told 101"}));
}

// Plays the part of the updates feature by calling the listener that the side menu registered in
// its slot. A count gives a badge, and no count takes the badge away instead of showing a zero.
TEST(HomeView, TheUpdatesEntryCarriesTheCountAsABadge)
{
    Screen s(1000);
    RailDestination *updates = s.view->sideMenu()->destination(5);
    ASSERT_TRUE(s.plugged.updates);
    EXPECT_EQ(updates->label(), "Updates");
    s.plugged.updates(3);
    EXPECT_EQ(updates->badge(), 3);
    s.plugged.updates(std::nullopt);
    EXPECT_EQ(updates->badge(), std::nullopt);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(s.view->sideMenu()->destination(i)->isSelected(), i == 0);
    s.view->sideMenu()->destination(2)->click();
    EXPECT_EQ(s.home->state().navigationRailIndex, 2);
    EXPECT_TRUE(s.view->sideMenu()->destination(2)->isSelected());
    test::finishAnimations(&s.routeStack);
    EXPECT_EQ(s.view->sideBar()->title(), "Index");
}

// All three screens share one storage. The first opens the manual and stores the flag, the second
// has nothing to open, and the last, made after the flag is stored, must leave its manual closed.
TEST(HomeView, TheUserManualOpensOnTheFirstStartOnly)
{
    auto preferences = std::make_shared<test::MemoryPreferences>();
    auto storage = std::make_shared<LocalStoragePrefsImpl>([preferences] { return preferences; });
    test::await(storage->init());
    const std::vector<Override> overrides{localStorageProvider.overrideWithValue(storage)};
    {
        Screen first(1000, 700, overrides, true);
        Screen second(1000, 700, overrides); // made before the first has stored anything
        ASSERT_TRUE(test::waitUntil([&] { return first.routeStack.routeNames().contains("userManual"); }));
        ASSERT_TRUE(
            test::waitUntil([&] { return test::await(storage->getBool(LocalStorageKeys::sawTutorial, false)); }));
        EXPECT_FALSE(second.routeStack.routeNames().contains("userManual")) << "no manual in its slot: nothing opens";
    }
    Screen again(1000, 700, overrides, true);
    // That something does not happen cannot be waited for, so the events get some time to run
    // before the route names are read.
    test::settle(20);
    EXPECT_FALSE(again.routeStack.routeNames().contains("userManual"));
}

// Follows one topic page through every way of opening a link, and compares the list of tabs each
// time. In `OpenedTab({100, 101}, 1)` the list is the tab's history and the number is the position
// in it, so 1 means that topic 101 is shown.
TEST(Workspace, LinksOpenInTheMainTabOrANewTabAndEachTabKeepsItsHistory)
{
    Screen s(1280, 800, {pageTapDebouncerProvider.overrideWithValue(std::make_shared<Debouncer>(150ms))});
    s.home->openTopic(100);
    ASSERT_TRUE(test::waitUntil([&] { return s.showsLoaded(100); }));
    TopicView *kale = s.shownTopic();
    // This pointer is used through most of the test. It stays good because the tab keeps the view
    // of topic 100 when it moves on to another topic, which is checked after the step back.
    QWidget *viewport = kale->htmlView()->page()->browser()->viewport();

    // A click on a link opens it in the main tab.
    const QPoint cabbage = linkPoint(kale, "cabbage");
    ASSERT_GE(cabbage.x(), 0);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, cabbage);
    ASSERT_TRUE(test::waitUntil([&] { return s.showsLoaded(101); }));
    EXPECT_EQ(s.home->state().openedTabs, QList<OpenedTab>{OpenedTab({100, 101}, 1)});
    ASSERT_TRUE(test::waitUntil([&] { return s.title(1) == "Cabbage"; }));

    // Back, then a double click on another link opens it on a new tab.
    s.view->body()->tabBar()->button("Back")->click();
    ASSERT_TRUE(test::waitUntil([&] { return s.showsLoaded(100); }));
    EXPECT_EQ(s.shownTopic(), kale) << "the tab kept the page it showed before";
    const QPoint broccoli = linkPoint(kale, "broccoli");
    // Together these calls make up what a real double click sends: a complete click, the double
    // click, and the last release. The first click alone would open the link in the main tab, so
    // it has to be held back until the second has had its chance.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, broccoli);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, broccoli);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, broccoli);
    ASSERT_TRUE(test::waitUntil([&] { return s.showsLoaded(102); }));
    EXPECT_EQ(s.home->state().openedTabs, (QList<OpenedTab>{OpenedTab({100, 101}, 0), OpenedTab({102}, 0)}));
    EXPECT_EQ(s.home->selectedPage(), 2);
    EXPECT_FALSE(kale->htmlView()->page()->browser()->textCursor().hasSelection()) << "no word was selected";
    // Gives a first click that was still pending the time to act. If it did, the first tab would
    // move from position 0 to 1.
    test::settle(20);
    EXPECT_EQ(s.home->state().openedTabs.at(0), OpenedTab({100, 101}, 0)) << "and the first click opened nothing later";

    // A middle click and a Ctrl+click open on a new tab at once, and so does the link's menu entry.
    struct NewTab {
        // Each way works out the link's point when it runs, not when the table is built, since the
        // page is shown anew before each of them.
        const char *how;
        std::function<void()> act;
    } newTabs[] = {
        {"middle click", [&] { QTest::mouseClick(viewport, Qt::MiddleButton, {}, linkPoint(kale, "cabbage")); }},
        {"Ctrl+click",
         [&] { QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, linkPoint(kale, "cabbage")); }},
        {"Open in New Tab",
         [&] {
             QMenu menu;
             kale->addTopicEntries(&menu, kale->htmlView()->page()->browser()->anchorAt(linkPoint(kale, "cabbage")));
             ASSERT_EQ(menu.actions().value(0)->text(), "Open in New Tab");
             menu.actions().value(0)->trigger();
         }},
    };
    for (const NewTab &way : newTabs) {
        QTest::mouseClick(s.tabs().at(1), Qt::LeftButton);
        ASSERT_TRUE(test::waitUntil([&] { return s.showsLoaded(100); }));
        const qsizetype before = s.home->state().openedTabs.size();
        way.act();
        ASSERT_TRUE(test::waitUntil([&] { return s.home->state().openedTabs.size() == before + 1; })) << way.how;
        EXPECT_EQ(s.home->state().openedTabs.last(), OpenedTab({101}, 0)) << way.how;
        EXPECT_EQ(s.home->state().openedTabs.first(), OpenedTab({100, 101}, 0)) << way.how << ": the tab itself stays";
        // Takes the new tab away again, so that every way starts from the same two tabs. The index
        // counts topic tabs without the navigator, hence size - 1 for the last.
        s.home->removeTopicTab(s.home->state().openedTabs.size() - 1);
    }
    QTest::mouseClick(s.tabs().at(1), Qt::LeftButton);

    // Forward in the first tab's history. Every tap on a tab is announced to the navigator.
    int tabTaps = 0;
    // The subscription lasts as long as `taps`, and it is declared after the counter so that it
    // ends before the counter does. The tab is already selected at this point, so both clicks that
    // follow are taps on a selected tab.
    Subscription taps = s.fixture.container.read(eventBusProvider)->on<NavigatorTabTappedEvent>([&](const auto &) {
        ++tabTaps;
    });
    QTest::mouseClick(s.tabs().at(1), Qt::LeftButton);
    EXPECT_EQ(s.home->selectedPage(), 1);
    QTest::mouseClick(s.tabs().at(1), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return tabTaps == 2; })) << "also a tap on the selected tab";
    // The tab stands at position 0 of [100, 101]: there is a topic ahead and none behind.
    EXPECT_TRUE(s.view->body()->tabBar()->button("Forward")->isEnabled());
    EXPECT_FALSE(s.view->body()->tabBar()->button("Back")->isEnabled());
    s.view->body()->tabBar()->button("Forward")->click();
    ASSERT_TRUE(test::waitUntil([&] { return s.showsLoaded(101); }));
    ASSERT_TRUE(test::waitUntil([&] { return s.title(1) == "Cabbage" && s.title(2) == "Broccoli"; }));
    EXPECT_EQ(s.title(0), "Navigator");

    // A third tab, then the small layout.
    s.home->openTopic(103, true);
    ASSERT_TRUE(test::waitUntil([&] { return s.showsLoaded(103); }));
    // 420 px is well inside the small layout. The loaded page has to come through the change
    // without being read again.
    s.resize(420, 760);
    s.home->toggleSideBar(true);
    test::finishAnimations(&s.routeStack);
    EXPECT_TRUE(s.showsLoaded(103)) << "the pages outlive the change of layout";
}

// Runs on the shipped content and writes one picture of each layout. The pictures are not compared
// with anything; the checks are that they could be saved and that the widgets stand where they
// should.
TEST(WorkspaceScreens, ThreeTopicsOnTheLargeLayoutAndTheMenuOnTheSmallOne)
{
    test::ShippedWorkspace w;
    std::pair<qint64, QString> topics[] = {{0, "Kale (cabbage)"}, {0, "Turmeric"}, {0, "Liver"}};
    for (auto &[id, name] : topics) {
        // The ids are looked up by title, so the test does not depend on how the shipped database
        // numbers its topics. A missing title gives an empty result, thus id 0, and the assertion
        // names it.
        id = test::await(w.db->rawQuery("SELECT id FROM xenon_data WHERE title = ?", QVariantList() << name))
                 .value(0)
                 .value("id")
                 .toLongLong();
        ASSERT_GT(id, 0) << name.toStdString();
        w.home->openTopic(id, true);
    }
    auto shown = [&]() -> DesktopHtmlView * {
        auto *page = qobject_cast<TopicTabPage *>(w.view->body()->pages()->currentWidget());
        TopicView *topic = page ? page->currentTopicView() : nullptr;
        return topic && topic->htmlView() ? topic->htmlView()->page() : nullptr;
    };
    // Liver is opened last and so is the selected page. The first two topics are checked by their
    // tab titles alone.
    ASSERT_TRUE(test::waitUntil([&] { return shown() && shown()->browser()->toPlainText().contains("Liver"); }));
    const QList<HomeViewTab *> tabs = w.view->body()->tabBar()->tabs();
    ASSERT_EQ(tabs.size(), 4);
    ASSERT_TRUE(test::waitUntil([&] {
        for (int i = 0; i < 3; ++i)
            if (static_cast<ElidedLabel *>(tabs.at(i + 1)->title())->text() != topics[i].second)
                return false;
        return true;
    }));
    EXPECT_TRUE(tabs.at(3)->isSelected());
    w.home->onDestinationSelected(2);
    test::finishAnimations(&w.routeStack);
    test::settle(20);
    EXPECT_TRUE(w.routeStack.grab().save(test::screenshotPath("workspace_large.png")));

    w.routeStack.resize(420, 760);
    w.home->toggleSideBar(true);
    test::finishAnimations(&w.routeStack);
    test::settle(20);
    EXPECT_TRUE(w.view->sideMenu()->isVisible());
    // `right()` is the last column inside the bar, so it equals the view's width less one when the
    // bar reaches the edge.
    EXPECT_EQ(w.view->sideBar()->geometry().right(), w.view->width() - 1) << "the bar fills the width beside the rail";
    EXPECT_TRUE(w.routeStack.grab().save(test::screenshotPath("workspace_small_menu.png")));
}

namespace {
// The views agree with the controller: one tab and one page per topic tab, the selected page
// shown, each tab's page showing the tab's topic.
void expectConsistent(const Screen &s, const char *when)
{
    // Compares ids and counts, not loaded text, so it can be called while topics are still being
    // read. It does need a view on every topic page, which holds for tabs opened during a test but
    // not for tabs brought back at a start, whose pages are made when selected.
    const QList<OpenedTab> tabs = s.home->state().openedTabs;
    // The navigator adds one page that has no entry in `openedTabs`. That is also why page i is
    // compared with the tab at i - 1 below.
    const int pages = static_cast<int>(tabs.size()) + 1;
    EXPECT_EQ(s.home->tabController()->length(), pages) << when;
    EXPECT_LT(s.home->selectedPage(), pages) << when;
    EXPECT_EQ(s.tabs().size(), pages) << when;
    EXPECT_EQ(s.view->body()->pages()->count(), pages) << when;
    EXPECT_EQ(s.view->body()->pages()->currentIndex(), s.home->selectedPage()) << when;
    for (int i = 1; i < pages; ++i) {
        auto *page = qobject_cast<TopicTabPage *>(s.view->body()->pages()->widget(i));
        // An assertion in a helper ends the helper, not the test, so the caller goes on after a
        // failure here.
        ASSERT_NE(page, nullptr) << when;
        ASSERT_NE(page->currentTopicView(), nullptr) << when;
        EXPECT_EQ(page->currentTopicView()->controller().topicId(), tabs.at(i - 1).openedTopic()) << when;
        EXPECT_EQ(s.tabs().at(i)->isSelected(), i == s.home->selectedPage()) << when;
    }
}
} // namespace

// Two ways for a late answer from the database to arrive after its tab has changed: tabs closed
// while they load, and a history stepped through before its topics are read. After each step the
// controller, the strip and the pages must still agree.
TEST(Workspace, ClosingWhileLoadingAndRushingThroughAFailingHistoryLeaveItConsistent)
{
    Screen s(1200);
    // Tabs close while their topics are still being read.
    QCoro::Task<DbRows> busy = s.fixture.db->rawQuery(
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000000) SELECT count(*) FROM c");
    s.home->openTopic(100);
    s.home->openTopic(101, true);
    s.home->openTopic(102, true);
    // The index counts topic tabs, so this removes topic 101 and leaves 100 and 102. The tab
    // closed next is that of 100: the removal has moved the selection to the tab before the
    // removed one. Topic 102 stays, with the navigator selected.
    s.home->removeTopicTab(1);
    s.home->closeCurrentTab();
    expectConsistent(s, "closed while loading");
    EXPECT_EQ(s.home->state().openedTabs, QList<OpenedTab>{OpenedTab({102}, 0)});
    EXPECT_EQ(s.home->selectedPage(), 0);
    test::await(std::move(busy));
    s.home->nextTab();
    ASSERT_TRUE(test::waitUntil([&] { return s.showsLoaded(102); }));
    expectConsistent(s, "loaded");
    s.home->closeCurrentTab();
    expectConsistent(s, "the last tab closed");
    EXPECT_EQ(s.home->selectedPage(), 0);

    // A history with a topic that is not in the database, stepped through faster than it loads.
    s.home->openTopic(100);
    // The main tab's history is now [100, 4040, 101], standing on 101. Topic 103 gets its own tab,
    // so something remains to be checked when the first one goes.
    s.home->openTopic(4040);
    s.home->openTopic(101);
    s.home->openTopic(103, true);
    s.home->previousTab();
    for (int i = 0; i < 6; ++i) {
        // Even rounds go back and odd ones forward, so the tab swings between 101 and 4040 and
        // ends on 101. No event loop runs between the clicks, so the answer about 4040 comes after
        // the tab has already left that topic.
        s.view->body()->tabBar()->button(i % 2 ? "Forward" : "Back")->click();
        expectConsistent(s, "stepping");
    }
    // The tab whose history holds the missing topic goes; the other stays, loaded.
    ASSERT_TRUE(test::waitUntil([&] { return s.home->state().openedTabs.size() == 1; }));
    test::settle();
    expectConsistent(s, "after the missing topic");
    EXPECT_EQ(s.home->state().openedTabs, QList<OpenedTab>{OpenedTab({103}, 0)});
}

namespace {
// The ids run without a gap from 1000 to 1519, 20 more than the 500 kept tabs. Because they have
// no gaps, the topic of a page can be worked out as 999 plus the page number.
const QByteArray keptRows = R"sql(
INSERT INTO xenon_data (id, parent, title, body) VALUES (6, 0, 'Plant Foods', '<p>Plants</p>');
WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 1519)
INSERT INTO xenon_data (id, parent, title, body) SELECT i, 6, 'Kept topic ' || i, '<p>Body of ' || i || '</p>' FROM n;
)sql";

// A start of the program with the reading settings in `preferences`: they are read, then the
// workspace is made in an active window with the keys bound as the application binds them.
struct KeptTabsStart {
    // Like Screen, but the stored settings are read before the view is made, because the kept tabs
    // are brought back from them. `storage` is declared before `fixture`, since the fixture's
    // override uses it.
    explicit KeptTabsStart(std::shared_ptr<test::MemoryPreferences> preferences)
        : storage(std::make_shared<LocalStoragePrefsImpl>([preferences] { return preferences; })),
          fixture(keptRows, {localStorageProvider.overrideWithValue(storage)})
    {
        test::await(storage->init());
        test::await(fixture.container.read(readerSettingsProvider)->load());
        home = fixture.home;
        // Subscribed before the view exists, so that no change is missed while the tabs come back;
        // the test counts on seeing exactly one.
        stateChanges = home->addListener([this](const HomeState &) { ++changes; }, false);
        routeStack.setHome(view = new HomeView(fixture.container));
        new HotkeysGlobalRegister(globalKeyActions(fixture.container), &routeStack);
        routeStack.resize(1280, 800);
        routeStack.show();
        // Key events and the focus widget depend on an active window, so the constructor waits
        // until the window is active before a test sends any key.
        QApplication::setActiveWindow(&routeStack);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&routeStack));
    }
    QList<HomeViewTab *> tabs() const { return view->body()->tabBar()->tabs(); }
    // The topic the selected page shows, once it is read.
    std::optional<qint64> shownTopic() const
    {
        auto *page = qobject_cast<TopicTabPage *>(view->body()->pages()->currentWidget());
        TopicView *topic = page ? page->currentTopicView() : nullptr;
        // A page that exists but whose topic is still being read gives no value, so a comparison
        // with an id keeps waiting instead of passing early.
        if (!topic || !topic->controller().state().topic.hasValue())
            return std::nullopt;
        return topic->controller().topicId();
    }
    // Everything agrees on the selected page: the controller, the strip and the pages.
    void expectSelected(int page, const char *when) const
    {
        EXPECT_EQ(home->selectedPage(), page) << when;
        // 500 topic tabs and the navigator. This helper can therefore be used only while none of
        // the kept tabs has been closed.
        ASSERT_EQ(tabs().size(), 501) << when;
        for (int i = 0; i < tabs().size(); ++i)
            if (tabs().at(i)->isSelected() != (i == page))
                ADD_FAILURE() << when << ": tab " << i << (i == page ? " not selected" : " selected");
        EXPECT_EQ(view->body()->pages()->currentIndex(), page) << when;
        // Page 1 shows topic 1000, so page 321 shows 999 + 321 = 1320.
        EXPECT_TRUE(test::waitUntil([&] { return shownTopic() == 999 + page; })) << when;
    }

    std::shared_ptr<LocalStoragePrefsImpl> storage;
    test::ContentFixture fixture;
    std::shared_ptr<HomeController> home;
    int changes = 0;
    Subscription stateChanges;
    RouteStack routeStack;
    HomeView *view = nullptr;
};
} // namespace

// Starts the program twice on one set of preferences. The first start brings the tabs back and
// moves the selection by key and by mouse; the second has to find the selection where the first
// left it.
TEST(Workspace, FiveHundredKeptTabsComeBackInOrderAtOnceAndTheirStripIsUsable)
{
    auto preferences = std::make_shared<test::MemoryPreferences>();
    QStringList ids;
    QList<qint64> kept;
    for (qint64 id = 1000; id < 1500; ++id) {
        ids << QString::number(id);
        kept << id;
    }
    // "selected" is a page number, not an index into "topics": 321 means the 321st topic, as page
    // 0 is the navigator.
    preferences->values = {{"saw_tutorial", true},
                           {"reopen_tabs", true},
                           {"open_tabs", QString(R"({"topics":[%1],"selected":321})").arg(ids.join(','))}};
    {
        KeptTabsStart start(preferences);
        ASSERT_TRUE(test::waitUntil([&] { return start.home->state().openedTabs.size() == 500; }, 30000));
        QList<qint64> shown;
        for (const OpenedTab &tab : start.home->state().openedTabs)
            shown << tab.openedTopic();
        EXPECT_EQ(shown, kept) << "every kept tab, in its order";
        EXPECT_EQ(start.changes, 1) << "the tabs come back in one change, not one per tab";
        start.expectSelected(321, "after the start");
        // One view for 500 tabs: the pages of the others wait until they are selected. The titles
        // are a separate matter, and the check after this one expects them even on tabs whose page
        // has not been made.
        EXPECT_EQ(start.view->findChildren<TopicView *>().size(), 1) << "only the selected page is made yet";
        const auto title = [&](int page) { return static_cast<ElidedLabel *>(start.tabs().at(page)->title())->text(); };
        ASSERT_TRUE(test::waitUntil([&] { return title(321) == "Kept topic 1320" && title(500) == "Kept topic 1499"; }));

        // The keys and the strip move between the tabs as in any workspace.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &start.routeStack, Qt::Key_Tab,
                        Qt::ControlModifier);
        start.expectSelected(322, "after Ctrl+Tab");
        QScrollArea *strip = start.view->body()->tabBar()->strip();
        HomeViewTab *fifth = start.tabs().at(5);
        // After page 322 the fifth tab lies far outside the visible part of the strip, so it is
        // scrolled into view before it is clicked.
        strip->ensureWidgetVisible(fifth);
        test::finishAnimations(&start.routeStack);
        QTest::mouseClick(fifth, Qt::LeftButton, {}, fifth->rect().center());
        start.expectSelected(5, "after a click on the strip");
        EXPECT_TRUE(
            strip->viewport()->rect().intersects(QRect(fifth->mapTo(strip->viewport(), QPoint(0, 0)), fifth->size())))
            << "the selected tab stays in view";
        // The stored text is parsed anew at each attempt, because it is written some time after
        // the click. The first start must not end before this holds, or the second would read the
        // old selection.
        ASSERT_TRUE(test::waitUntil([&] {
            const QByteArray json = preferences->values.value("open_tabs").toString().toUtf8();
            const QJsonObject stored = QJsonDocument::fromJson(json).object();
            return stored.value("selected").toInt() == 5 && stored.value("topics").toArray().size() == 500;
        })) << "kept for the next start";
    }
    // The next start brings back the same tabs with the tab the reader went to.
    KeptTabsStart again(preferences);
    ASSERT_TRUE(test::waitUntil([&] { return again.home->state().openedTabs.size() == 500; }, 30000));
    QList<qint64> shown;
    for (const OpenedTab &tab : again.home->state().openedTabs)
        shown << tab.openedTopic();
    EXPECT_EQ(shown, kept);
    again.expectSelected(5, "after the second start");
    QTest::mouseClick(again.tabs().at(5)->closeButton(), Qt::LeftButton);
    EXPECT_EQ(again.home->state().openedTabs.size(), 499) << "a tab's close button closes it";
    // Page 5 was the entry at index 4, topic 1004. Once it is closed, topic 1005 moves up into its
    // place.
    EXPECT_EQ(again.home->state().openedTabs.at(4).openedTopic(), 1005);
}
