// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/shared/workspace/side_panels.h"
#include "providers/provider.h"

#include <functional>
#include <map>
#include <optional>

class QWidget;

namespace qly {

// Where the features that live inside the workspace plug their views in. An empty factory
// leaves its place empty; the workspace never shows a stand-in.
struct WorkspaceSlots {
    using Factory = std::function<QWidget *(ProviderContainer)>;
    using TopicFactory = std::function<QWidget *(ProviderContainer, qint64 topicId)>;
    using CountListener = std::function<void(std::optional<int>)>;

    // The view of each side panel (the table of sidePanels), made when its entry is selected.
    std::map<SidePanelId, Factory> panels;
    // Page 0 of the page area.
    Factory navigatorPage;
    // The notes side panel: its header, and the notes and the entry field of the shown topic.
    // The entry field is made once and then given each new topic through its "topicId" property,
    // so text being typed survives a change of tab.
    Factory notesHeader;
    TopicFactory notes;
    TopicFactory notesEntry;
    // The line at the foot of the side menu.
    Factory versionLabel;
    // The screen opened over the workspace on the first start.
    Factory userManual;
    // Follows the number of content updates; none while it is unknown.
    std::function<Subscription(ProviderContainer, CountListener)> updatesCount;
};

extern const Provider<WorkspaceSlots> workspaceSlotsProvider;

} // namespace qly
