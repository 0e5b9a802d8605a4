// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QtGlobal>

#include <array>
#include <cstddef>

namespace qly {

// The side panels of the workspace, one entry each in the side menu (the rail).
enum class SidePanelId { browse, search, index, bookmarks, notes, updates, settings };

// One side panel. `icon` is the ligature of its Material Icons glyph; `label` names it on the
// rail and `title` over the side bar; `description` explains it in the user manual; a
// `highlight` panel's rail entry may carry a count. Its view comes from the workspace's slot of
// the same id (WorkspaceSlots::panels).
struct SidePanel {
    SidePanelId id;
    const char *title;
    const char *label;
    const char *icon;
    const char *description;
    bool highlight;
};

// The side panels in the order of the rail. A panel's position here is its index wherever the
// workspace counts side-menu entries (WorkspaceState::sideMenuEntry,
// Workspace::onDestinationSelected); sidePanelIndex names it.
inline constexpr std::array<SidePanel, 7> sidePanels{{
    {SidePanelId::browse, "Browse topics", "Browse", "account_tree",
     "Browse Topics tab presents a hierarchical structure of topics and sub-topics.", false},
    {SidePanelId::search, "Search", "Search", "search",
     "Use Search to find the list of topics that make any mention for a specific word.", false},
    {SidePanelId::index, "Index", "Index", "assignment",
     "Index tab allows you to find specific topics. We have included synonyms for several topics making it easier "
     "to find particular topics easier",
     false},
    {SidePanelId::bookmarks, "Bookmarks", "Bookmarks", "bookmark_border",
     "Bookmarks Tab contains all topics bookmarked. A single tap will open the topic in the main window.", false},
    {SidePanelId::notes, "Notes", "Notes", "chat_bubble_outline",
     "Notes tab contains a field for typing notes for a topic. A single tap on one will open the topic in the main "
     "window",
     false},
    {SidePanelId::updates, "Updates", "Updates", "file_download",
     "When updates are available this tab will be highlighted. Tap this tab to run the Update.", true},
    {SidePanelId::settings, "Settings", "Settings", "settings",
     "Settings tab contains the QLY user manual and Contact Us if you have questions or comments.", false},
}};

static_assert(
    [] {
        for (std::size_t i = 0; i < sidePanels.size(); ++i) {
            for (std::size_t j = i + 1; j < sidePanels.size(); ++j) {
                if (sidePanels[i].id == sidePanels[j].id)
                    return false;
            }
        }
        return true;
    }(),
    "a side panel's id names one entry: its index and its slot depend on it");

// The workspace's index of a side panel.
constexpr qint64 sidePanelIndex(SidePanelId id)
{
    for (std::size_t i = 0; i < sidePanels.size(); ++i) {
        if (sidePanels[i].id == id)
            return static_cast<qint64>(i);
    }
    return -1;
}

// The side panel at a workspace index; none outside the table.
constexpr const SidePanel *sidePanelAt(qint64 index)
{
    return index >= 0 && index < static_cast<qint64>(sidePanels.size()) ? &sidePanels[static_cast<std::size_t>(index)]
                                                                        : nullptr;
}

} // namespace qly
