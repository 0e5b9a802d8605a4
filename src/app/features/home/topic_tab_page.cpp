// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "topic_tab_page.h"
#include "app/features/reference/page_links.h"
#include "app/features/topic/topic_view.h"

#include <algorithm>

namespace qly {

TopicTabPage::TopicTabPage(ProviderContainer container, QWidget *parent)
    : QStackedWidget(parent), m_container(std::move(container))
{
}

void TopicTabPage::showTopic(qint64 topicId, bool selected)
{
    m_topic = topicId;
    const bool kept = std::any_of(m_views.begin(), m_views.end(),
                                  [topicId](const auto &entry) { return entry.first == topicId && entry.second; });
    if (selected || kept || isVisible())
        build();
}

void TopicTabPage::showEvent(QShowEvent *event)
{
    QStackedWidget::showEvent(event);
    build();
}

void TopicTabPage::build()
{
    if (!m_topic)
        return;
    const qint64 topicId = *m_topic;
    auto found = std::find_if(m_views.begin(), m_views.end(),
                              [topicId](const auto &entry) { return entry.first == topicId; });
    if (found != m_views.end() && found->second) {
        m_views.splice(m_views.begin(), m_views, found);
    } else {
        if (found != m_views.end())
            m_views.erase(found);
        auto *view = new TopicView(m_container, topicId, pageLinks(m_container, this));
        addWidget(view);
        m_views.emplace_front(topicId, view);
    }
    setCurrentWidget(m_views.front().second);
    while (m_views.size() > keptViews) {
        delete m_views.back().second;
        m_views.pop_back();
    }
}

TopicView *TopicTabPage::currentTopicView() const
{
    auto *view = qobject_cast<TopicView *>(currentWidget());
    const bool ofTheTopic = view && !m_views.empty() && m_views.front().second == view &&
                            m_views.front().first == m_topic;
    return ofTheTopic ? view : nullptr;
}

} // namespace qly
