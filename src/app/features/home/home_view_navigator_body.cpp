// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "home_view_navigator_body.h"
#include "app/utils/memory_release.h"
#include "home_controller.h"
#include "workspace_slots.h"
#include "app/utils/theme.h"

#include <QFrame>
#include <QSet>
#include <QVBoxLayout>

namespace qly {

HomeViewNavigatorBody::HomeViewNavigatorBody(ProviderContainer container, int titleBarHeight, QWidget *parent)
    : QWidget(parent), m_container(std::move(container)), m_home(m_container.read(homeControllerProvider)),
      m_tabBar(new TabBar(m_container, titleBarHeight, this)), m_pages(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("navigatorBody"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tabBar);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::scheme().outlineVariant.name()));
    layout->addWidget(line);
    layout->addWidget(m_pages, 1);

    const auto &slots = *m_container.read(workspaceSlotsProvider);
    // The navigator page comes from an optional factory. Without one an empty widget takes index
    // 0, so that topic pages still start at 1.
    QWidget *navigator = slots.navigatorPage ? slots.navigatorPage(m_container) : new QWidget;
    navigator->setObjectName(QStringLiteral("navigatorPage"));
    m_pages->addWidget(navigator);

    m_stateSubscription = m_home->addListener([this](const HomeState &state) { syncPages(state); });
    m_pageSubscription = m_home->addPageListener([this](int) { showSelectedPage(); });
}

void HomeViewNavigatorBody::setTitleBarHeight(int height)
{
    m_tabBar->setFixedHeight(height);
}

void HomeViewNavigatorBody::syncPages(const HomeState &state)
{
    QList<quint64> order;
    for (const OpenedTab &tab : state.openedTabs)
        order << tab.identity();
    if (order == m_order && state.openedTabs == m_shownTabs)
        return; // only the tabs concern the pages
    m_shownTabs = state.openedTabs;
    if (order != m_order) {
        // Pages of closed tabs go; new tabs get a page; the rest keep theirs, in the new order.
        const QSet<quint64> open(order.begin(), order.end());
        for (auto it = m_tabPages.begin(); it != m_tabPages.end();) {
            if (!open.contains(it->first)) {
                delete it->second;
                it = m_tabPages.erase(it);
                releaseFreedMemorySoon();
            } else {
                ++it;
            }
        }
        for (qsizetype i = 0; i < order.size(); ++i) {
            TopicTabPage *&page = m_tabPages[order.at(i)];
            if (!page)
                page = new TopicTabPage(m_container);
            if (m_pages->indexOf(page) != i + 1) {
                m_pages->removeWidget(page);
                m_pages->insertWidget(static_cast<int>(i) + 1, page);
            }
        }
        m_order = order;
    }
    // Only the selected tab's page makes its view now (the others as they are shown); the page
    // a topic was opened in is selected right after this.
    const int selected = m_home->selectedPage();
    for (qsizetype i = 0; i < state.openedTabs.size(); ++i)
        m_tabPages.at(order.at(i))->showTopic(state.openedTabs.at(i).openedTopic(), i + 1 == selected);
    showSelectedPage();
}

void HomeViewNavigatorBody::showSelectedPage()
{
    const int page = m_home->selectedPage();
    if (page < 0 || page >= m_pages->count() || m_pages->currentIndex() == page)
        return;
    // The new page at once: no fade of the old one over it keeps the reader from the text.
    m_pages->setCurrentIndex(page);
    if (auto *tabPage = qobject_cast<TopicTabPage *>(m_pages->currentWidget()); tabPage && page <= m_shownTabs.size())
        tabPage->showTopic(m_shownTabs.at(page - 1).openedTopic());
}

} // namespace qly
