// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/features/home/focus_chain.h"
#include "app/features/home/home_controller.h"
#include "app/features/home/home_view_navigator_body.h"
#include "app/features/home/home_view_side_bar.h"
#include "app/features/html_view/desktop_html_view.h"
#include "app/features/search/search_view.h"
#include "app/features/search_list/search_list.h"
#include "app/features/topic/topic_view.h"
#include "app/shared/views/textfield.h"
#include "support/workspace_screen.h"

#include <QApplication>
#include <QListView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qly;

// Walks the keyboard focus through the workspace with Tab and back with Shift+Tab: search field,
// results, page, page toolbar. Each step starts from the widget that the step before left focused,
// so the order of the key presses is part of the test. The results and the topic's page have to be
// there before Tab can reach them, hence the waits between the presses.
TEST(FocusChain, TabGoesFromTheSearchFieldToItsResultsThePageAndItsToolbarAndShiftTabBack)
{
    test::ShippedWorkspace c({1400, 900});
    QApplication::setActiveWindow(&c.routeStack);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&c.routeStack));
    c.home->onDestinationSelected(1);
    test::finishAnimations(&c.routeStack);
    auto *search = c.view->sideBar()->findChild<SearchView *>();
    ASSERT_NE(search, nullptr);
    // The focus sits on the field's inner editor, so that is the widget to compare with.
    QWidget *field = search->list()->field()->editor();
    QListView *results = search->list()->list();
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == field; }))
        << "Search puts the cursor in its field";
    QTest::keyClicks(field, "kale");
    // Being filled is not enough: Tab passes over a hidden widget, so the list must be visible
    // too.
    ASSERT_TRUE(test::waitUntil([&] { return results->isVisible() && results->model()->rowCount() > 0; }, 10000));
    // Sends the key to whichever widget has the focus now, as a real keyboard would, then lets the
    // focus change settle before the caller looks.
    auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        test::settle(3);
    };

    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), results) << "the results come right after the field";
    EXPECT_TRUE(results->currentIndex().isValid()) << "with a current row, for Enter";
    press(Qt::Key_Return);
    // Set during the wait and used for the page and the toolbar afterwards.
    TopicView *topic = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            auto *tab = qobject_cast<TopicTabPage *>(c.view->body()->pages()->currentWidget());
            topic = tab ? tab->currentTopicView() : nullptr;
            return topic && topic->htmlView() && topic->htmlView()->page() &&
                   !topic->htmlView()->page()->renderedHtml().isEmpty();
        },
        10000));
    test::finishAnimations(&c.routeStack);
    // Opening must not take the focus, or the next Tab would start from somewhere else.
    EXPECT_EQ(QApplication::focusWidget(), results) << "Enter leaves the focus on the results";
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), topic->htmlView()->page()->browser())
        << "one Tab after Enter reaches the page";
    press(Qt::Key_Tab);
    auto *button = qobject_cast<QToolButton *>(QApplication::focusWidget());
    ASSERT_NE(button, nullptr);
    // Any button inside the toolbar will do, so its buttons can be reordered without breaking the
    // test.
    EXPECT_TRUE(topic->toolbar()->isAncestorOf(button)) << "then the page's toolbar";

    // Qt delivers Shift+Tab as Key_Backtab with the Shift modifier, not as Key_Tab.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), topic->htmlView()->page()->browser());
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), results);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), field);
}
