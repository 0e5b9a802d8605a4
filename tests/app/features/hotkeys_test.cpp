// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/features/bookmarks/bookmarks_controller.h"
#include "app/features/home/home_controller.h"
#include "app/features/home/home_view.h"
#include "app/features/hotkeys/hotkeys_global_register.h"
#include "app/features/home/home_view_side_bar.h"
#include "app/features/hotkeys/hotkeys_help.h"
#include "app/features/search/search_view.h"
#include "app/features/search_list/search_list.h"
#include "app/shared/views/textfield.h"
#include "app/shared/views/route_stack.h"
#include "support/content_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <QLabel>

#include <gtest/gtest.h>

using namespace qly;

namespace {

// Presses shortcut keys and mouse side buttons on a real window and checks what they do to tabs,
// bookmarks, search focus and the help list. Tests that need a window build a Window, which shows
// a HomeView in a RouteStack and binds the global keys to it. Presses go in as Qt events, and the
// results are read back from the fixture's controllers, waiting where the change arrives later.
// The rows give the tests a parent topic, 6, and three children, 100 to 102, which they open and
// bookmark by id.
const QByteArray rows = R"sql(
INSERT INTO xenon_data (id, parent, title, body) VALUES
 (6, 0, 'Plant Foods', '<p>Plants</p>'), (100, 6, 'Kale', '<p>Kale.</p>'), (101, 6, 'Cabbage', '<p>Cabbage.</p>'),
 (102, 6, 'Beet', '<p>Beet.</p>');
)sql";

// The workspace at the root of a window with the keys and mouse buttons bound, as the
// application root binds them.
struct Window {
    // The window must be active before any key is pressed, because QApplication::focusWidget() is
    // null while no window of the application has the focus. A constructor cannot use gtest's
    // ASSERT macros, so a failed activation is reported with EXPECT and the test goes on.
    Window()
    {
        routeStack.setHome(home = new HomeView(f.container));
        new HotkeysGlobalRegister(globalKeyActions(f.container), &routeStack);
        routeStack.resize(1000, 700);
        routeStack.show();
        QApplication::setActiveWindow(&routeStack);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&routeStack));
        test::finishAnimations(&routeStack);
    }
    // Keys go to the widget that has the focus, as real typing does, so a shortcut is also tried
    // against a field that could take the key for itself. The window receives them when nothing
    // has the focus.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &routeStack;
        QTest::keyClick(target, key, modifiers);
        test::settle();
    }
    // Also false while the list has no value yet, so a test that waits for a bookmark to be absent
    // first waits for the list to load.
    bool bookmarked(qint64 id)
    {
        const auto list = f.container.read(bookmarksControllerProvider)->state();
        return list.hasValue() && std::any_of(list.value().begin(), list.value().end(),
                                              [id](const Bookmark &b) { return b.dataId() == id; });
    }
    // The fixture is declared before the window, so it is destroyed after it: the views are built
    // on its container.
    test::ContentFixture f{rows};
    RouteStack routeStack;
    HomeView *home = nullptr;
};

} // namespace

// Runs the whole sequence once for each set of modifiers, with a fresh window each time so that no
// tab or bookmark carries over.
TEST(Hotkeys, KeysCloseStepAndBookmarkTheSelectedTab)
{
    // The close modifier is used for bookmarking too; only stepping through the history has a
    // modifier of its own.
    const struct {
        Qt::KeyboardModifiers close, step;
        const char *name;
    } sets[] = {{Qt::MetaModifier, Qt::MetaModifier, "Meta"}, {Qt::ControlModifier, Qt::AltModifier, "Ctrl and Alt"}};
    for (const auto &keys : sets) {
        Window w;
        // Leaves two tabs: the first with the history 100, 101 standing at 101, the second, opened
        // by the last call and selected, with 102 alone.
        w.f.home->openTopic(100);
        w.f.home->openTopic(101);
        w.f.home->openTopic(102, true);
        w.press(Qt::Key_Left, keys.step); // page 2 has no history before it
        EXPECT_EQ(w.f.tabs().at(1).index(), 0) << keys.name;
        // Selects page 1, which is tab 0: page 0 is the navigator, so page numbers run one ahead
        // of tab indexes.
        w.f.home->previousTab();
        w.press(Qt::Key_Left, keys.step);
        EXPECT_EQ(w.f.tabs().at(0), OpenedTab({100, 101}, 0)) << keys.name << ": back";
        w.press(Qt::Key_Right, keys.step);
        EXPECT_EQ(w.f.tabs().at(0), OpenedTab({100, 101}, 1)) << keys.name << ": forward";

        const Qt::KeyboardModifiers bookmark = keys.close;
        // Without a loaded list, bookmarked() would answer false whatever the key did.
        ASSERT_TRUE(
            test::waitUntil([&] { return w.f.container.read(bookmarksControllerProvider)->state().hasValue(); }));
        w.press(Qt::Key_B, bookmark);
        ASSERT_TRUE(test::waitUntil([&] { return w.bookmarked(101); })) << keys.name;
        w.press(Qt::Key_B, bookmark);
        ASSERT_TRUE(test::waitUntil([&] { return !w.bookmarked(101); })) << keys.name << ": pressed again, removed";

        w.press(Qt::Key_W, keys.close | Qt::ShiftModifier);
        EXPECT_EQ(w.f.tabs().size(), 2) << keys.name << ": an extra key held does nothing";
        // Closes the first tab while page 1 is selected. The selection moves to page 0 and not to
        // topic 102, which has just become page 1.
        w.press(Qt::Key_W, keys.close);
        EXPECT_EQ(w.f.tabs(), QList<OpenedTab>{OpenedTab({102}, 0)}) << keys.name;
        EXPECT_EQ(w.f.home->selectedPage(), 0) << keys.name << ": the page to its left";
        w.press(Qt::Key_W, keys.close);
        w.press(Qt::Key_B, bookmark);
        // Nothing is expected to change, so there is no condition to wait for; events are given
        // time to run before the checks.
        test::settle(10);
        EXPECT_EQ(w.f.tabs().size(), 1) << keys.name << ": nothing closes on the navigator page";
        EXPECT_FALSE(w.bookmarked(102)) << keys.name << ": nothing is bookmarked there";
    }
}

TEST(Hotkeys, TheMouseBackAndForwardButtonsStepAloneOnly)
{
    Window w;
    w.f.home->openTopic(100);
    w.f.home->openTopic(101);
    QWidget *target = w.routeStack.childAt(600, 400);
    ASSERT_NE(target, nullptr);
    // The events are built by hand so that the press can report a second button as still held:
    // button is the one that changed, buttons is everything down at that moment.
    auto pressWith = [&](Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), target->mapToGlobal(QPointF(10, 10)), button,
                          buttons, {});
        QApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), target->mapToGlobal(QPointF(10, 10)), button,
                            Qt::NoButton, {});
        QApplication::sendEvent(target, &release);
    };
    pressWith(Qt::BackButton, Qt::BackButton | Qt::LeftButton);
    EXPECT_EQ(w.f.tabs().at(0).index(), 1) << "back with the left button held: nothing";
    pressWith(Qt::BackButton, Qt::BackButton);
    EXPECT_EQ(w.f.tabs().at(0).index(), 0);
    pressWith(Qt::ForwardButton, Qt::ForwardButton);
    EXPECT_EQ(w.f.tabs().at(0).index(), 1);

    // Pressed quickly twice, the second press arrives as a double click: it steps too.
    w.f.home->openTopic(102);
    ASSERT_EQ(w.f.tabs().at(0).index(), 2);
    // Looked up again because opening another topic may have put a different widget at that point.
    QWidget *page = w.routeStack.childAt(600, 400);
    // A click, a double-click event and a release are what a widget receives for two quick
    // presses. The history index goes from 2 to 1 on the first and to 0 on the second.
    QTest::mouseClick(page, Qt::BackButton, {}, QPoint(10, 10));
    QTest::mouseDClick(page, Qt::BackButton, {}, QPoint(10, 10));
    QTest::mouseRelease(page, Qt::BackButton, {}, QPoint(10, 10));
    EXPECT_EQ(w.f.tabs().at(0).index(), 0) << "two quick presses, two steps";
    QTest::mouseClick(page, Qt::ForwardButton, {}, QPoint(10, 10));
    QTest::mouseDClick(page, Qt::ForwardButton, {}, QPoint(10, 10));
    QTest::mouseRelease(page, Qt::ForwardButton, {}, QPoint(10, 10));
    EXPECT_EQ(w.f.tabs().at(0).index(), 2);
}

TEST(Hotkeys, CtrlKAndSlashPutTheCursorInTheSearchField)
{
    Window w;
    w.f.home->openTopic(100);
    HomeView *home = w.home;
    // Looked up on each call and null as long as the side bar holds no SearchView, so it can be
    // polled while the side bar changes.
    auto searchField = [&]() -> QWidget * {
        auto *search = home->sideBar()->findChild<SearchView *>();
        return search ? search->list()->field()->editor() : nullptr;
    };
    for (const auto &[key, modifiers] : {std::pair{Qt::Key_K, Qt::KeyboardModifiers(Qt::ControlModifier)},
                                         std::pair{Qt::Key_Slash, Qt::KeyboardModifiers()}}) {
        // Each round starts from another destination with the focus on the window. Otherwise the
        // second round would find the search already open, and "/" would be typed into its field.
        w.f.home->onDestinationSelected(0);
        test::finishAnimations(&w.routeStack);
        w.routeStack.setFocus();
        w.press(key, modifiers);
        test::finishAnimations(&w.routeStack);
        // The field is tested for null first: with no field and no focused widget, comparing the
        // two null pointers would pass.
        ASSERT_TRUE(test::waitUntil([&] { return searchField() && QApplication::focusWidget() == searchField(); }))
            << QKeySequence(modifiers | key).toString().toStdString();
        EXPECT_EQ(w.f.home->state().navigationRailIndex, 1);
    }
    // In the field, "/" is a character like any other.
    w.press(Qt::Key_Slash, {});
    // Exactly one "/" also shows that the earlier press, which opened the search in the last
    // round, left no character behind.
    EXPECT_EQ(static_cast<QLineEdit *>(searchField())->text(), "/");
}

TEST(Hotkeys, TheHelpListsItsEntriesWithTheDesktopsOwnKeysFirst)
{
    HotKeysHelp help;
    EXPECT_EQ(help.entries(),
              (QStringList{"Close tab: CTRL+W", "Back (the previous topic in the tab): ALT+\u2190",
                           "Forward (the next topic in the tab): ALT+\u2192", "Bookmark tab: CTRL+B", "Search: CTRL+K",
                           "Next tab: CTRL+TAB, CTRL+PAGE DOWN", "Previous tab: CTRL+SHIFT+TAB, CTRL+PAGE UP",
                           "Find in page: CTRL+F", "Next match: F3", "Previous match: SHIFT+F3",
                           "Larger text: CTRL++, CTRL+=", "Smaller text: CTRL+-", "Normal text size: CTRL+0",
                           "Print: CTRL+P", "Reopen closed tab: CTRL+SHIFT+T"}))
        << "on Linux";
    for (QLabel *cap : help.findChildren<QLabel *>())
        EXPECT_NE(cap->text(), "CMD") << "no Mac key on the Linux help";
    // The map takes the platform as an argument, so the order of the Mac keys can be checked on
    // any desktop.
    QStringList macos;
    for (const ShortcutEntry &entry : helpShortcutsMap(true))
        macos << keyLabel(entry.keys.first());
    EXPECT_EQ(macos.first(), "CMD") << "on macOS the command key leads";
    EXPECT_EQ(keyboardSpecialKey(Qt::Key_F5), "F5");
    EXPECT_EQ(keyboardSpecialKey(Qt::Key_Escape), "ESC");
    EXPECT_EQ(keyLabel(Qt::Key_W), "W");
}
