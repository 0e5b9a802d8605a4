// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "home_state.h"
#include "tab_bar.h"
#include "topic_tab_page.h"
#include "providers/provider.h"

#include <QStackedWidget>
#include <QWidget>

#include <map>

namespace qly {

class HomeController;

// The tab bar over the pages: page 0 is the navigator, page k the topic of tab k - 1. Each tab
// has one live page for as long as it exists.
class HomeViewNavigatorBody final : public QWidget {
    Q_OBJECT
public:
    explicit HomeViewNavigatorBody(ProviderContainer container, int titleBarHeight, QWidget *parent = nullptr);

    TabBar *tabBar() const { return m_tabBar; }
    QStackedWidget *pages() const { return m_pages; }
    void setTitleBarHeight(int height);

private:
    void syncPages(const HomeState &state);
    void showSelectedPage();

    ProviderContainer m_container;
    std::shared_ptr<HomeController> m_home;
    TabBar *m_tabBar;
    QStackedWidget *m_pages;
    std::map<quint64, TopicTabPage *> m_tabPages; // by tab identity
    QList<quint64> m_order;                       // identities in page order
    QList<OpenedTab> m_shownTabs;
    Subscription m_stateSubscription;
    Subscription m_pageSubscription;
};

} // namespace qly
