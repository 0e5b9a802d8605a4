// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "providers/provider.h"

#include <QPointer>
#include <QStackedWidget>

#include <list>
#include <optional>

namespace qly {

class TopicView;

// The page of one topic tab. It keeps the views of the few topics the tab showed last, so going
// back and forth in its history is instant and keeps each topic's scroll position. A page makes
// the view of a topic it has not kept only once it is selected or shown: tabs that come back at
// the start cost nothing until the reader goes to them.
class TopicTabPage final : public QStackedWidget {
    Q_OBJECT
public:
    explicit TopicTabPage(ProviderContainer container, QWidget *parent = nullptr);
    // The topic the tab shows; its view is made now when `selected`, else when it is shown.
    void showTopic(qint64 topicId, bool selected = true);
    // The view of the tab's topic; none while it waits to be shown.
    TopicView *currentTopicView() const;
    static constexpr std::size_t keptViews = 3;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();

    ProviderContainer m_container;
    std::optional<qint64> m_topic;
    std::list<std::pair<qint64, QPointer<TopicView>>> m_views; // most recently shown first
};

} // namespace qly
