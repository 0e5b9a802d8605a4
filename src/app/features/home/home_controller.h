// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "home_state.h"
#include "app/shared/workspace/workspace.h"
#include "app/utils/navigation.h"
#include "providers/provider.h"
#include "providers/state_notifier.h"

#include <QPointer>
#include <QString>
#include <QTimer>

#include "providers/task.h"

#include <array>
#include <chrono>
#include <deque>
#include <memory>

namespace qly {

class EventBus;
class TabController;

// The workspace's state and every change made to it: tabs with their histories, the page
// selection, the side menu and the panels. Runs on the UI thread only.
class HomeController final : public StateNotifier<HomeState>,
                             public NavigationController,
                             public Workspace,
                             public std::enable_shared_from_this<HomeController> {
public:
    // `ref` reaches the search panel's query; `backPressWindow` is how long a back request waits
    // for a second one.
    HomeController(std::shared_ptr<EventBus> bus, std::weak_ptr<Ref> ref,
                   std::chrono::milliseconds backPressWindow = std::chrono::seconds(2));
    ~HomeController() override;

    void openTopic(qint64 topicId, bool newTab = false) override;
    void openTopicOnNewTab(qint64 topicId) { openTopic(topicId, true); }
    void openTopicOnNewTabInstead(qint64 topicId) override;
    void openNoteTopic(qint64 topicId) override;
    // Puts back the tabs of an earlier session, one per topic in order, with `selectedPage`
    // selected: one change of the state and one new selection, however many tabs there are.
    void restoreTabs(const QList<qint64> &topics, int selectedPage);
    void removeTopicTab(qint64 position);
    void removeTopicTabById(qint64 topicId);
    void closeTopic(qint64 topicId) override { removeTopicTabById(topicId); }
    void closeCurrentTab() override;
    void reopenClosedTab() override;
    // How many closed tabs can be brought back.
    static constexpr int closedTabsKept = 10;
    int closedTabs() const { return static_cast<int>(m_closed.size()); }
    void changeOpenedTopicIndex(qint64 index);
    void openedTopicGoBack() override;
    void openedTopicGoForward() override;
    bool canTopicGoBack() const;
    bool canTopicGoForward() const;
    void nextTab() override;
    void previousTab() override;
    bool canGoToNextTab() const;
    bool canGoToPreviousTab() const;

    // A new selection of `pageCount` pages starting at `initialPage` (by default the last one).
    std::unique_ptr<TabController> getTabController(int pageCount, std::optional<int> initialPage = std::nullopt) const;
    // The home view: it parents the page selections' animations. Makes the first selection.
    void setTickerProvider(QObject *ticker);
    TabController *tabController() const { return m_tabController.get(); }
    // The selected page: 0 (the navigator) until there is a selection.
    int selectedPage() const;
    // Called with the selected page whenever it changes, also when the selection is replaced.
    Subscription addPageListener(std::function<void(int)> listener);

    void toggleSideBar(std::optional<bool> open = std::nullopt) override;
    void toogleNotesSidebar(std::optional<bool> open = std::nullopt) override;
    void onDestinationSelected(qint64 index) override;
    void search(const QString &term) override;
    void translate(const Translation &translation) override;
    // Whether the application may close: a back request goes back in the selected tab's history
    // first; else a second request within the window closes.
    QCoro::Task<bool> onWillPop();
    int backPressCount() const { return m_backPressCount; }

    // The term the pages mark: the search panel's query while "Search" is the selected entry.
    std::optional<QString> highlightTerm() const;

    WorkspaceState workspaceState() const override;
    Subscription watchWorkspace(std::function<void(const WorkspaceState &)> listener,
                                bool fireImmediately = true) override;

    void dispose() override;

protected:
    std::shared_ptr<EventBus> eventBus() const override { return m_bus; }
    QString controllerName() const override { return QStringLiteral("HomeController"); }

private:
    void setTabs(QList<OpenedTab> tabs);
    void replaceTabController(std::unique_ptr<TabController> next);
    void notifyPage();
    void notifyWorkspace();

    // The latest opening without a new tab: the tabs before it, and the tabs and the selected
    // page it left.
    struct Opening {
        qint64 topicId;
        QList<OpenedTab> tabsBefore;
        QList<OpenedTab> tabsAfter;
        int pageAfter;
    };

    std::shared_ptr<EventBus> m_bus;
    std::weak_ptr<Ref> m_ref;
    std::optional<Opening> m_lastOpening;
    std::chrono::milliseconds m_backPressWindow;
    QPointer<QObject> m_tickerProvider;
    std::unique_ptr<TabController> m_tabController;
    int m_backPressCount = 0;
    std::unique_ptr<QTimer> m_backPressTimer;
    ListenerList<int> m_pageListeners;
    ListenerList<const WorkspaceState &> m_workspaceListeners;
    // The tabs closed last, newest at the back, each with the place it had.
    std::deque<std::pair<OpenedTab, qsizetype>> m_closed;
    Subscription m_stateWatch;
    Subscription m_searchWatch;
    Subscription m_searchControllerWatch;
};

extern const AutoDisposeProvider<HomeController> homeControllerProvider;

} // namespace qly
