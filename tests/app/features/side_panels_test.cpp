// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/features/home/home_controller.h"
#include "app/features/home/home_view.h"
#include "app/features/home/home_view_side_bar.h"
#include "app/features/home/home_view_side_menu.h"
#include "app/features/home/workspace_slots.h"
#include "app/shared/workspace/side_panels.h"
#include "support/workspace_screen.h"

#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

using namespace qly;

// The rail, the side bar and the workspace's index all come from the one table of side panels:
// a click on the rail's entry i selects index i and shows the panel of the table's entry i,
// under its title, made by the workspace's slot of the same id.
TEST(SidePanels, EachRailEntryOpensTheTablesPanelUnderItsTitle)
{
    test::ShippedWorkspace c({1280, 800});
    const auto &slots = *c.container.read(workspaceSlotsProvider);
    QSet<SidePanelId> ids;
    for (std::size_t i = 0; i < sidePanels.size(); ++i) {
        const SidePanel &panel = sidePanels[i];
        SCOPED_TRACE(panel.title);
        EXPECT_FALSE(ids.contains(panel.id)) << "each panel once in the table";
        ids.insert(panel.id);
        ASSERT_TRUE(slots.panels.count(panel.id)) << "every panel has a view in the workspace";

        RailDestination *entry = c.view->sideMenu()->destination(static_cast<int>(i));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->label(), QString::fromLatin1(panel.label));
        QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
        test::finishAnimations(&c.routeStack);

        EXPECT_EQ(c.home->state().navigationRailIndex, static_cast<qint64>(i));
        EXPECT_EQ(c.home->workspaceState().sideMenuEntry, sidePanelIndex(panel.id));
        EXPECT_TRUE(entry->isSelected());
        EXPECT_EQ(c.view->sideBar()->title(), QString::fromLatin1(panel.title));
        QWidget *shown = nullptr;
        for (QWidget *child : c.view->sideBar()->findChildren<QWidget *>()) {
            if (child->property("sideBarPanel").toBool() && child->isVisible())
                shown = child;
        }
        ASSERT_NE(shown, nullptr);
        EXPECT_STRNE(shown->metaObject()->className(), "QWidget") << "a feature's view, not an empty stand-in";
    }
    EXPECT_EQ(c.view->sideMenu()->destination(static_cast<int>(sidePanels.size())), nullptr)
        << "no entry beyond the table";
}
