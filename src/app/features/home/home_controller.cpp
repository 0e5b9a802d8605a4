// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "home_controller.h"
#include "tab_controller.h"
#include "app/features/search_list/search_list_controller.h"
#include "app/shared/services/translation_service.h"
#include "app/utils/event_bus.h"

namespace qly {

const AutoDisposeProvider<HomeController> homeControllerProvider{
    QStringLiteral("homeControllerProvider"), [](Ref &ref) {
        auto controller = std::make_shared<HomeController>(ref.read(eventBusProvider), ref.weak_from_this());
        ref.onDispose([weak = std::weak_ptr<HomeController>(controller)] {
            if (auto alive = weak.lock())
                alive->dispose();
        });
        return controller;
    }};

const AutoDisposeProvider<Workspace> workspaceProvider{
    QStringLiteral("workspaceProvider"),
    [](Ref &ref) -> std::shared_ptr<Workspace> { return ref.watch(homeControllerProvider); }};

HomeController::HomeController(std::shared_ptr<EventBus> bus, std::weak_ptr<Ref> ref,
                               std::chrono::milliseconds backPressWindow)
    : StateNotifier(HomeState{}), m_bus(std::move(bus)), m_ref(std::move(ref)), m_backPressWindow(backPressWindow)
{
    m_stateWatch = addListener([this](const HomeState &) { notifyWorkspace(); }, false);
}

HomeController::~HomeController() = default;

// ------------------------------------------------------------------ tabs

namespace {
// The tabs after opening a topic, and the position of the tab that shows it.
std::pair<QList<OpenedTab>, qsizetype> withTopicOpened(QList<OpenedTab> tabs, qint64 topicId, bool newTab)
{
    qsizetype target = 0;
    if (newTab) {
        const auto showing = std::find_if(tabs.begin(), tabs.end(),
                                          [topicId](const OpenedTab &tab) { return tab.openedTopic() == topicId; });
        const qsizetype showingAt = showing == tabs.end() ? -1 : showing - tabs.begin();
        tabs.append(OpenedTab({topicId}, 0));
        if (showingAt >= 0)
            tabs.removeAt(showingAt);
        target = tabs.size() - 1;
    } else {
        const auto holding = std::find_if(tabs.begin(), tabs.end(),
                                          [topicId](const OpenedTab &tab) { return tab.topics().contains(topicId); });
        if (holding != tabs.end()) {
            target = holding - tabs.begin();
        }
        if (tabs.isEmpty()) {
            tabs.append(OpenedTab({topicId}, 0));
        } else {
            QList<qint64> history = tabs.at(target).topics();
            history.append(topicId);
            tabs[target] = tabs.at(target).withTopics(history, history.size() - 1);
        }
    }
    return {std::move(tabs), target};
}
} // namespace

void HomeController::openTopic(qint64 topicId, bool newTab)
{
    toggleSideBar(false);
    Opening before{topicId, state().openedTabs, {}, 0};
    auto [tabs, target] = withTopicOpened(state().openedTabs, topicId, newTab);
    setTabs(std::move(tabs));
    replaceTabController(getTabController(static_cast<int>(state().openedTabs.size()) + 1));
    if (m_tabController)
        m_tabController->animateTo(static_cast<int>(target) + 1);
    m_lastOpening.reset();
    if (!newTab) {
        before.tabsAfter = state().openedTabs;
        before.pageAfter = selectedPage();
        m_lastOpening = std::move(before);
    }
}

void HomeController::openTopicOnNewTabInstead(qint64 topicId)
{
    // Taken back only while the tabs and the selection are still what that opening left: any
    // change since (a tab closed, another page chosen) is the reader's and stays.
    const bool takeBack = m_lastOpening && m_lastOpening->topicId == topicId &&
                          m_lastOpening->tabsAfter == state().openedTabs && m_lastOpening->pageAfter == selectedPage();
    if (!takeBack) {
        openTopic(topicId, true);
        return;
    }
    toggleSideBar(false);
    const Opening opening = *std::exchange(m_lastOpening, std::nullopt);
    // One change of the tabs and one new selection, as if the first click had never opened it.
    auto [tabs, target] = withTopicOpened(opening.tabsBefore, topicId, true);
    setTabs(std::move(tabs));
    replaceTabController(getTabController(static_cast<int>(state().openedTabs.size()) + 1));
    if (m_tabController)
        m_tabController->animateTo(static_cast<int>(target) + 1);
}

void HomeController::restoreTabs(const QList<qint64> &topics, int selectedPage)
{
    QList<OpenedTab> tabs;
    tabs.reserve(topics.size());
    for (qint64 id : topics)
        tabs.append(OpenedTab({id}, 0));
    setTabs(std::move(tabs));
    const int pages = static_cast<int>(topics.size()) + 1;
    replaceTabController(getTabController(pages, std::clamp(selectedPage, 0, pages - 1)));
}

void HomeController::openNoteTopic(qint64 topicId)
{
    openTopic(topicId, false);
    toogleNotesSidebar(true);
}

void HomeController::removeTopicTab(qint64 position)
{
    if (position < 0 || position >= state().openedTabs.size())
        return;
    const int selected = selectedPage();
    QList<OpenedTab> tabs = state().openedTabs;
    m_closed.emplace_back(tabs.at(position), position);
    while (m_closed.size() > std::size_t(closedTabsKept))
        m_closed.pop_front();
    tabs.removeAt(position);
    replaceTabController(getTabController(static_cast<int>(tabs.size()) + 1, selected == 0 ? 0 : selected - 1));
    setTabs(std::move(tabs));
    if (m_tabController && m_tabController->index() > position)
        m_tabController->animateTo(m_tabController->index() - 1);
}

void HomeController::removeTopicTabById(qint64 topicId)
{
    const QList<OpenedTab> &tabs = state().openedTabs;
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        if (tabs.at(i).topics().contains(topicId)) {
            removeTopicTab(i);
            return;
        }
    }
}

void HomeController::closeCurrentTab()
{
    const int selected = selectedPage();
    if (selected >= 1)
        removeTopicTab(selected - 1);
}

void HomeController::reopenClosedTab()
{
    if (m_closed.empty())
        return;
    auto [closed, position] = m_closed.back();
    m_closed.pop_back();
    QList<OpenedTab> tabs = state().openedTabs;
    position = std::min(position, tabs.size());
    // A tab of its own again: the same history and place in it, under a new identity.
    tabs.insert(position, OpenedTab(closed.topics(), closed.index()));
    setTabs(std::move(tabs));
    replaceTabController(getTabController(static_cast<int>(state().openedTabs.size()) + 1));
    if (m_tabController)
        m_tabController->animateTo(static_cast<int>(position) + 1);
}

void HomeController::changeOpenedTopicIndex(qint64 index)
{
    const int selected = selectedPage();
    const auto tab = state().currentOpenedTab(selected);
    if (!tab || index < 0 || index >= tab->topics().size())
        return;
    QList<OpenedTab> tabs = state().openedTabs;
    tabs[selected - 1] = tab->withIndex(index);
    setTabs(std::move(tabs));
}

bool HomeController::canTopicGoBack() const
{
    const auto tab = state().currentOpenedTab(selectedPage());
    return tab && tab->index() >= 1;
}

bool HomeController::canTopicGoForward() const
{
    const auto tab = state().currentOpenedTab(selectedPage());
    return tab && tab->index() < tab->topics().size() - 1;
}

void HomeController::openedTopicGoBack()
{
    if (canTopicGoBack())
        changeOpenedTopicIndex(state().currentOpenedTab(selectedPage())->index() - 1);
}

void HomeController::openedTopicGoForward()
{
    if (canTopicGoForward())
        changeOpenedTopicIndex(state().currentOpenedTab(selectedPage())->index() + 1);
}

bool HomeController::canGoToNextTab() const
{
    return m_tabController && m_tabController->index() < m_tabController->length() - 1;
}

bool HomeController::canGoToPreviousTab() const
{
    return m_tabController && m_tabController->index() > 0;
}

void HomeController::nextTab()
{
    if (canGoToNextTab())
        m_tabController->animateTo(m_tabController->index() + 1);
}

void HomeController::previousTab()
{
    if (canGoToPreviousTab())
        m_tabController->animateTo(m_tabController->index() - 1);
}

void HomeController::setTabs(QList<OpenedTab> tabs)
{
    HomeState next = state();
    next.openedTabs = std::move(tabs);
    setState(std::move(next));
}

// ------------------------------------------------------------------ page selection

std::unique_ptr<TabController> HomeController::getTabController(int pageCount, std::optional<int> initialPage) const
{
    return std::make_unique<TabController>(pageCount, initialPage.value_or(static_cast<int>(state().openedTabs.size())));
}

void HomeController::setTickerProvider(QObject *ticker)
{
    m_tickerProvider = ticker;
    // A workspace made again (a new theme) shows the page that was selected.
    const std::optional<int> selected = m_tabController ? std::optional<int>(m_tabController->index()) : std::nullopt;
    replaceTabController(getTabController(static_cast<int>(state().openedTabs.size()) + 1, selected));
}

int HomeController::selectedPage() const
{
    return m_tabController ? m_tabController->index() : 0;
}

Subscription HomeController::addPageListener(std::function<void(int)> listener)
{
    return m_pageListeners.add(std::move(listener));
}

void HomeController::replaceTabController(std::unique_ptr<TabController> next)
{
    if (m_tabController) {
        m_tabController->disconnect();
        // It may be in the middle of telling its listeners; it goes once they are done.
        m_tabController.release()->deleteLater();
    }
    m_tabController = std::move(next);
    if (!m_tabController)
        return;
    QObject::connect(m_tabController.get(), &TabController::indexChanged, m_tabController.get(),
                     [this] { notifyPage(); });
    notifyPage();
}

void HomeController::notifyPage()
{
    if (!mounted())
        return;
    m_pageListeners.notify(selectedPage());
    notifyWorkspace();
}

// ------------------------------------------------------------------ menu, panels, search

void HomeController::toggleSideBar(std::optional<bool> open)
{
    HomeState next = state();
    next.sideMenuOpen = open.value_or(!state().sideMenuOpen);
    if (next != state())
        setState(std::move(next));
}

void HomeController::toogleNotesSidebar(std::optional<bool> open)
{
    HomeState next = state();
    next.notesSidebarOpen = open.value_or(!state().notesSidebarOpen);
    if (next != state())
        setState(std::move(next));
}

void HomeController::onDestinationSelected(qint64 index)
{
    HomeState next = state();
    next.navigationRailIndex = index;
    setState(std::move(next));
    m_bus->emit(NavigationRailTappedEvent());
}

void HomeController::search(const QString &term)
{
    if (auto ref = m_ref.lock(); ref && ref->mounted())
        ref->read(searchControllerProvider)->queryChanged(term, true);
    onDestinationSelected(sidePanelIndex(SidePanelId::search));
}

WorkspaceState HomeController::workspaceState() const
{
    WorkspaceState workspace;
    workspace.selectedTopic = state().currentSelectedTopic(selectedPage());
    workspace.translation = state().translation;
    workspace.markedTerm = highlightTerm();
    workspace.sideMenuEntry = state().navigationRailIndex;
    workspace.shownTopics.reserve(state().openedTabs.size());
    for (const OpenedTab &tab : state().openedTabs)
        workspace.shownTopics.append(tab.openedTopic());
    return workspace;
}

Subscription HomeController::watchWorkspace(std::function<void(const WorkspaceState &)> listener, bool fireImmediately)
{
    // The state is made of the workspace's own state, its page selection and the search's query.
    // The first two tell notifyWorkspace themselves; the query is followed from the first watch.
    // A content update makes the search's controller afresh: the query followed is the new one's.
    if (!m_searchControllerWatch.isActive()) {
        if (auto ref = m_ref.lock(); ref && ref->mounted()) {
            auto follow = [weak = weak_from_this()](const std::shared_ptr<SearchListController> &controller) {
                auto self = weak.lock();
                if (!self || !controller)
                    return;
                self->m_searchWatch = controller->addListener(
                    [weak](const SearchListState &) {
                        if (auto alive = weak.lock())
                            alive->notifyWorkspace();
                    },
                    false);
                self->notifyWorkspace();
            };
            m_searchWatch = ref->read(searchControllerProvider)
                                ->addListener(
                                    [weak = weak_from_this()](const SearchListState &) {
                                        if (auto self = weak.lock())
                                            self->notifyWorkspace();
                                    },
                                    false);
            m_searchControllerWatch = ref->container().listen(searchControllerProvider, follow);
        }
    }
    if (fireImmediately)
        listener(workspaceState());
    return m_workspaceListeners.add(std::move(listener));
}

void HomeController::notifyWorkspace()
{
    // Made once for all the listeners: every shown page follows the workspace.
    if (mounted() && !m_workspaceListeners.isEmpty())
        m_workspaceListeners.notify(workspaceState());
}

std::optional<QString> HomeController::highlightTerm() const
{
    if (state().navigationRailIndex != sidePanelIndex(SidePanelId::search))
        return std::nullopt;
    auto ref = m_ref.lock();
    if (!ref || !ref->mounted())
        return std::nullopt;
    const std::optional<QString> query = ref->read(searchControllerProvider)->state().query();
    if (!query || query->trimmed().isEmpty())
        return std::nullopt;
    return query;
}

void HomeController::translate(const Translation &translation)
{
    // A language chosen is a new attempt, also after the service failed for it.
    if (auto ref = m_ref.lock(); ref && ref->mounted())
        ref->read(translationOutageProvider)->clear();
    HomeState next = state();
    next.translation = translation;
    setState(std::move(next)); // also when it is the same: the pages translate again
}

// ------------------------------------------------------------------ back requests

QCoro::Task<bool> HomeController::onWillPop()
{
    if (canTopicGoBack()) {
        openedTopicGoBack();
        co_return false;
    }
    showSnackbar(QStringLiteral("Press back again to exit"));
    ++m_backPressCount;
    m_backPressTimer = std::make_unique<QTimer>();
    m_backPressTimer->setSingleShot(true);
    m_backPressTimer->setInterval(m_backPressWindow);
    QObject::connect(m_backPressTimer.get(), &QTimer::timeout, m_backPressTimer.get(), [this] { m_backPressCount = 0; });
    m_backPressTimer->start();
    if (m_backPressCount >= 2) {
        m_backPressCount = 0;
        co_return true;
    }
    co_return false;
}

void HomeController::dispose()
{
    m_tabController.reset(); // the workspace is going: nobody is inside its notifications
    m_backPressTimer.reset();
    StateNotifier::dispose();
}

} // namespace qly
