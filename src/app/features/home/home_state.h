// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/shared/models/translation.h"

#include <QList>
#include <QString>

#include <optional>

namespace qly {

// One topic tab: its history of topic ids, in the order they were opened in it, and the position
// of the topic it shows. The history is never empty and the position always inside it.
class OpenedTab final {
public:
    // Throws std::invalid_argument for an empty history or a position outside it.
    OpenedTab(QList<qint64> topics, qint64 index);

    const QList<qint64> &topics() const { return m_topics; }
    qint64 index() const { return m_index; }
    qint64 openedTopic() const { return m_topics.at(m_index); }

    // The same tab showing another position of its history, or with a longer history.
    OpenedTab withIndex(qint64 index) const;
    OpenedTab withTopics(QList<qint64> topics, qint64 index) const;

    // Which tab this is: kept by the copies above, new for every other tab. Views key their
    // pages by it. It is not part of the value: equal tabs may be different tabs.
    quint64 identity() const { return m_identity; }

    QString toString() const;
    friend bool operator==(const OpenedTab &a, const OpenedTab &b)
    {
        return a.m_topics == b.m_topics && a.m_index == b.m_index;
    }

private:
    OpenedTab(QList<qint64> topics, qint64 index, quint64 identity);

    QList<qint64> m_topics;
    qint64 m_index;
    quint64 m_identity;
};

size_t qHash(const OpenedTab &tab, size_t seed = 0);

// The whole workspace: the side menu's entry, which panels are open, the topic tabs and the
// language topics are shown in. Page 0 is the navigator; page k shows openedTabs[k - 1].
struct HomeState {
    qint64 navigationRailIndex = 0;
    bool sideMenuOpen = false;
    bool notesSidebarOpen = false;
    QList<OpenedTab> openedTabs;
    std::optional<Translation> translation;

    // The tab of a page; none for the navigator page or a page that has no tab.
    std::optional<OpenedTab> currentOpenedTab(qint64 page) const;
    std::optional<qint64> currentSelectedTopic(qint64 page) const;
    // Whether some tab shows the topic (having it further back in its history does not count).
    bool topicOpened(qint64 topicId) const;

    QString toString() const;
    friend bool operator==(const HomeState &, const HomeState &) = default;
};

size_t qHash(const HomeState &state, size_t seed = 0);

} // namespace qly
