// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/shared/models/translation.h"
#include "app/shared/workspace/side_panels.h"
#include "providers/provider.h"
#include "providers/subscription.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace qly {

// What the features see of the workspace they live in.
struct WorkspaceState {
    // The topic of the selected tab; none while the navigator page is shown.
    std::optional<qint64> selectedTopic;
    // The language topics are shown in; none for the content's own.
    std::optional<Translation> translation;
    // The term the pages mark: the search panel's query while "Search" is the selected entry.
    std::optional<QString> markedTerm;
    // The selected entry of the side menu: its index in sidePanels.
    qint64 sideMenuEntry = 0;
    // The topic each tab shows, in the order of the tabs.
    QList<qint64> shownTopics;

    // Whether some tab shows the topic (having it further back in a tab's history does not count).
    bool shows(qint64 topicId) const { return shownTopics.contains(topicId); }
    friend bool operator==(const WorkspaceState &, const WorkspaceState &) = default;
};

// The workspace as the features use it: where topics open, the search, the side panels and the
// language. The shell that composes the workspace implements it; features reach it through
// `workspaceProvider` and never through the shell itself. Runs on the UI thread only.
class Workspace {
public:
    virtual ~Workspace() = default;

    // Opens the topic in the tab that has it in its history, else in the main (first) tab; with
    // `newTab`, on a tab of its own.
    virtual void openTopic(qint64 topicId, bool newTab = false) = 0;
    // The second click of a double click: the opening the first click made of the topic (an
    // openTopic() without `newTab`) is taken back, the tabs' histories and the selected page as
    // they were before it, and the topic opens on a tab of its own. When anything has changed
    // the tabs or the selection since that opening, it stays and the topic simply opens on a
    // new tab.
    virtual void openTopicOnNewTabInstead(qint64 topicId) = 0;
    // Opens the topic with the notes panel beside it.
    virtual void openNoteTopic(qint64 topicId) = 0;
    // Closes the tab that has the topic in its history (a topic that left the content).
    virtual void closeTopic(qint64 topicId) = 0;
    virtual void closeCurrentTab() = 0;
    // Brings back the tab closed last (of the last ten), with its history, where it stood.
    virtual void reopenClosedTab() = 0;
    virtual void openedTopicGoBack() = 0;
    virtual void openedTopicGoForward() = 0;
    // Selects the page after (before) the selected one: the navigator, then each topic tab.
    virtual void nextTab() = 0;
    virtual void previousTab() = 0;

    // Shows the search panel with `term` as its query.
    virtual void search(const QString &term) = 0;
    virtual void translate(const Translation &translation) = 0;
    // Opens or closes a panel; without a value, toggles it.
    virtual void toogleNotesSidebar(std::optional<bool> open = std::nullopt) = 0;
    virtual void toggleSideBar(std::optional<bool> open = std::nullopt) = 0;
    // Selects an entry of the side menu by its index in sidePanels (sidePanelIndex).
    virtual void onDestinationSelected(qint64 index) = 0;

    virtual WorkspaceState workspaceState() const = 0;
    // Called whenever something the state is made of may have changed: a change of the tabs,
    // the selected page, the panels, the language or the search's query. Listeners compare
    // what they follow (the same language chosen again is a call with an equal state).
    virtual Subscription watchWorkspace(std::function<void(const WorkspaceState &)> listener,
                                        bool fireImmediately = true) = 0;
};

// Made by the shell.
extern const AutoDisposeProvider<Workspace> workspaceProvider;

// For objects made by providers that call the workspace now and then: reads it at each call
// through their own Ref, so they never keep it alive. Null once the Ref has gone.
std::function<std::shared_ptr<Workspace>()> workspaceReader(Ref &ref);

} // namespace qly
