// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/features/home/home_controller.h"
#include "app/features/home/home_view.h"
#include "app/features/home/home_view_navigator_body.h"
#include "app/features/home/tab_controller.h"
#include "app/features/hotkeys/hotkeys_global_register.h"
#include "app/shared/views/route_stack.h"
#include "support/content_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace qly;

namespace {

// Drives the home workspace with key clicks and checks which topic tabs are open, selected and
// focused afterwards. Each test builds a Window over a content fixture seeded by rows(), opens
// topics on the home controller, and lets the animations end before it reads any state. Tab
// histories come from the fixture, the tab widgets from the view's own bar. The seed is topic 6
// with topics 100 to 114 under it, so the ids a test opens have to stay in that range.
QByteArray rows()
{
    // The parent row comes first without a comma, so each pass of the loop can append a comma and
    // one more tuple; arg() fills in the id at all three places.
    QString sql = "INSERT INTO xenon_data (id, parent, title, body) VALUES (6, 0, 'Plant Foods', '<p>Plants</p>')";
    for (int id = 100; id < 115; ++id)
        sql += QStringLiteral(", (%1, 6, 'Topic %1', '<p>Text of %1.</p>')").arg(id);
    return (sql + ";\n").toUtf8();
}

// The workspace at the root of an active window with the keys bound, as the application has it.
struct Window {
    Window()
    {
        routeStack.setHome(home = new HomeView(f.container));
        new HotkeysGlobalRegister(globalKeyActions(f.container), &routeStack);
        routeStack.resize(1200, 700);
        routeStack.show();
        // A widget holds the keyboard focus only in an active window; without this step the focus
        // checks would fail and press() would fall back to the root.
        QApplication::setActiveWindow(&routeStack);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&routeStack));
        test::finishAnimations(&routeStack);
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The focused widget gets the key first, as with a real keyboard.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &routeStack;
        QTest::keyClick(target, key, modifiers);
        test::finishAnimations(&routeStack);
    }
    TabBar *tabBar() const { return home->body()->tabBar(); }
    // Drops each tab's place in its history, so this compares only ids and tab order; where the
    // place matters, the tests compare whole OpenedTab values.
    QList<QList<qint64>> histories() const
    {
        QList<QList<qint64>> result;
        for (const OpenedTab &tab : f.tabs())
            result << tab.topics();
        return result;
    }
    // Declared before routeStack so that it is destroyed after it: the view and the hotkeys were
    // built on its container.
    test::ContentFixture f{rows()};
    RouteStack routeStack;
    HomeView *home = nullptr;
};

} // namespace

TEST(WorkspaceTabsKeys, CtrlShiftTBringsBackTheTabsClosedLastEachWithItsHistory)
{
    Window w;
    w.f.home->openTopic(100);
    w.f.home->openTopic(101);
    w.f.home->openTopic(103);
    w.f.home->openedTopicGoBack(); // the main tab: 100, 101, 103, at 101
    w.f.home->openTopic(102, true);
    w.f.home->openTopic(104, true);
    test::finishAnimations(&w.routeStack);
    const QList<OpenedTab> before = w.f.tabs();

    // Ctrl+W closes the main tab, then the one that took its place; Ctrl+Shift+T brings them
    // back, the last closed first.
    w.f.home->tabController()->animateTo(1);
    test::finishAnimations(&w.routeStack);
    w.press(Qt::Key_W, Qt::ControlModifier);
    // Page 0 is the navigator, so page 1 is the first topic tab: the tab with 100, 101 and 103 was
    // closed there, and 102 has moved into its place.
    w.f.home->tabController()->animateTo(1);
    test::finishAnimations(&w.routeStack);
    w.press(Qt::Key_W, Qt::ControlModifier);
    ASSERT_EQ(w.histories(), (QList<QList<qint64>>{{104}}));
    w.press(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.histories(), (QList<QList<qint64>>{{102}, {104}})) << "back where it stood";
    EXPECT_EQ(w.f.home->selectedPage(), 1) << "and selected";
    w.press(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.f.tabs(), before) << "each with its history and its place in it";
    EXPECT_EQ(w.f.home->selectedPage(), 1);
    w.press(Qt::Key_Left, Qt::AltModifier); // back in the reopened tab's history
    EXPECT_EQ(w.f.tabs().at(0), OpenedTab({100, 101, 103}, 0));
    w.press(Qt::Key_Right, Qt::AltModifier);
    // From index 0, two steps forward are needed to reach 103 at index 2.
    w.press(Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(w.f.tabs().at(0), OpenedTab({100, 101, 103}, 2));
    w.press(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.f.tabs().size(), 3) << "nothing more to bring back";

    // Only the last ten closed are kept.
    for (int id = 105; id < 115; ++id)
        w.f.home->openTopic(id, true);
    // Thirteen tabs are open here, three from before and ten new ones. Twelve closes leave one,
    // and are two more than the list keeps.
    for (int i = 0; i < 12; ++i)
        w.f.home->closeCurrentTab();
    EXPECT_EQ(w.f.home->closedTabs(), HomeController::closedTabsKept);
    for (int i = 0; i < 12; ++i)
        w.press(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.f.tabs().size(), 11) << "one tab left open, ten brought back";
}

TEST(WorkspaceTabsKeys, EachTabIsAPageTabNamedByItsTitleThatTheArrowsMoveAlong)
{
    Window w;
    w.f.home->openTopic(100);
    w.f.home->openTopic(101, true);
    w.f.home->openTopic(102, true);
    test::finishAnimations(&w.routeStack);
    const QList<HomeViewTab *> tabs = w.tabBar()->tabs();
    // The navigator and three topics; the checks below index up to 3, so a wrong count has to stop
    // the test.
    ASSERT_EQ(tabs.size(), 4);
    ASSERT_TRUE(test::waitUntil([&] { return tabs.at(3)->titleText() == "Topic 102"; }));

    // The accessible tree: the strip's children are page tabs named by their titles.
    QStringList names;
    for (HomeViewTab *tab : tabs) {
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(tab);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), QAccessible::PageTab);
        EXPECT_TRUE(node->state().focusable);
        names << node->text(QAccessible::Name);
        EXPECT_EQ(node->state().selected, tab == tabs.at(3));
        ASSERT_NE(node->parent(), nullptr);
        // indexOfChild() gives -1 for a node its parent does not list, so the link is checked in
        // both directions.
        EXPECT_GE(node->parent()->indexOfChild(node), 0) << "reachable from its parent in the tree";
    }
    EXPECT_EQ(names, (QStringList{"Navigator", "Topic 100", "Topic 101", "Topic 102"}));

    // The selected tab takes the focus; Left and Right move the selection and the focus.
    tabs.at(3)->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(tabs.at(3)->hasFocus());
    w.press(Qt::Key_Left);
    EXPECT_EQ(w.f.home->selectedPage(), 2);
    EXPECT_TRUE(tabs.at(2)->hasFocus());
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(tabs.at(2))->state().selected);
    // From page 2 two presses reach page 0; the third has to stay there and not wrap round to page
    // 3.
    w.press(Qt::Key_Left);
    w.press(Qt::Key_Left);
    w.press(Qt::Key_Left); // the first tab: nothing before it
    EXPECT_EQ(w.f.home->selectedPage(), 0);
    EXPECT_TRUE(tabs.at(0)->hasFocus());
    w.press(Qt::Key_Right);
    EXPECT_EQ(w.f.home->selectedPage(), 1);
    EXPECT_EQ(tabs.at(1)->focusPolicy(), Qt::TabFocus) << "the selected tab is the one in the Tab chain";
    EXPECT_EQ(tabs.at(2)->focusPolicy(), Qt::NoFocus);
}
