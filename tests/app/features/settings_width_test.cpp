// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/features/home/home_view.h"
#include "app/features/settings/settings_view.h"
#include "support/workspace_screen.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QToolButton>
#include <QTest>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace qly;

namespace {

// What of the panel's visible content reaches past the right edge of where it scrolls.
QStringList cutOff(QScrollArea *scroll)
{
    QStringList cut;
    QWidget *viewport = scroll->viewport();
    for (QWidget *w : scroll->widget()->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(scroll->widget()) || w->width() == 0)
            continue;
        const int right = w->mapTo(viewport, QPoint(w->width(), 0)).x();
        if (right > viewport->width()) {
            QString what = w->metaObject()->className();
            if (auto *label = qobject_cast<QLabel *>(w))
                what += " \"" + label->text().left(30) + "\"";
            else if (auto *button = qobject_cast<QAbstractButton *>(w))
                what += " \"" + button->text() + "\"";
            cut << QString("%1 ends at %2 of %3 (it needs %4)")
                       .arg(what)
                       .arg(right)
                       .arg(viewport->width())
                       .arg(w->minimumSizeHint().width());
        }
    }
    return cut;
}

} // namespace

// At the default side-bar width, on a large and a small window, the Settings panel's content
// follows the panel's width: nothing reaches past its right edge, nothing scrolls sideways.
TEST(SettingsWidth, ThePanelFollowsItsWidthOnALargeAndASmallWindow)
{
    for (const QSize size : {QSize(1400, 900), QSize(800, 600)}) {
        test::ShippedWorkspace c(size);
        c.home->onDestinationSelected(6);
        test::finishAnimations(&c.routeStack);
        test::settle();
        auto *panel = c.view->findChild<SettingsView *>();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->isVisible()) << size.width();
        auto *scroll = panel->findChild<QScrollArea *>("settingsScroll");
        ASSERT_NE(scroll, nullptr);
        EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width()) << size.width();
        const QStringList cut = cutOff(scroll);
        EXPECT_TRUE(cut.isEmpty()) << size.width() << ": " << cut.join("\n").toStdString();
        EXPECT_TRUE(c.routeStack.grab().save(
            test::screenshotPath(QString("settings_panel_%1x%2.png").arg(size.width()).arg(size.height()))));
        // Scrolled to its end: the shortcut help, each binding on a line of its own.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        test::settle();
        EXPECT_TRUE(c.routeStack.grab().save(
            test::screenshotPath(QString("settings_panel_%1x%2_end.png").arg(size.width()).arg(size.height()))));
    }
}

// The user manual opens as the adaptive dialog: an 800 x 600 box over a barrier on a window
// wider than 500 px, the whole window on a narrower one; the barrier or its back control close it.
TEST(SettingsWidth, TheManualIsABoxOverAWideWindowAndTheWholeOfANarrowOne)
{
    for (const QSize size : {QSize(1280, 800), QSize(500, 700)}) {
        const bool wide = size.width() > 500;
        test::ShippedWorkspace c(size);
        c.home->onDestinationSelected(6);
        test::finishAnimations(&c.routeStack);
        auto *panel = c.view->findChild<SettingsView *>();
        ASSERT_NE(panel, nullptr);
        QTest::mouseClick(panel->manualButton(), Qt::LeftButton);
        test::finishAnimations(&c.routeStack);
        ASSERT_EQ(c.routeStack.routeNames().last(), "userManual") << size.width();
        auto *manual = c.routeStack.findChild<UserManualView *>();
        ASSERT_NE(manual, nullptr);
        QWidget *frame = manual->parentWidget();
        ASSERT_EQ(frame->objectName(), "adaptiveDialog");
        if (wide) {
            EXPECT_EQ(frame->size(), QSize(800, 600));
            const QPoint at = frame->mapTo(&c.routeStack, QPoint(0, 0));
            EXPECT_EQ(at, QPoint((size.width() - 800) / 2, (size.height() - 600) / 2)) << "centred";
            EXPECT_TRUE(c.routeStack.grab().save(test::screenshotPath("user_manual_box.png")));
            // A tap on the barrier beside the box closes it.
            QTest::mouseClick(c.routeStack.top()->host(), Qt::LeftButton, {}, QPoint(5, 5));
        } else {
            EXPECT_EQ(frame->size(), c.routeStack.size());
            QTest::mouseClick(manual->backButton(), Qt::LeftButton);
        }
        test::finishAnimations(&c.routeStack);
        test::settle();
        EXPECT_NE(c.routeStack.routeNames().last(), "userManual") << size.width();
    }
}
