// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "home_state.h"

#include <QStringList>

#include <stdexcept>

namespace qly {

namespace {
quint64 nextIdentity()
{
    static quint64 last = 0; // tabs are made on the UI thread only
    return ++last;
}

QString listText(const QList<qint64> &ids)
{
    QStringList parts;
    for (qint64 id : ids)
        parts << QString::number(id);
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}
} // namespace

OpenedTab::OpenedTab(QList<qint64> topics, qint64 index) : OpenedTab(std::move(topics), index, nextIdentity()) {}

OpenedTab::OpenedTab(QList<qint64> topics, qint64 index, quint64 identity)
    : m_topics(std::move(topics)), m_index(index), m_identity(identity)
{
    if (m_topics.isEmpty())
        throw std::invalid_argument("a tab's history is never empty");
    if (m_index < 0 || m_index >= m_topics.size())
        throw std::invalid_argument("a tab's position lies inside its history");
}

OpenedTab OpenedTab::withIndex(qint64 index) const
{
    return OpenedTab(m_topics, index, m_identity);
}

OpenedTab OpenedTab::withTopics(QList<qint64> topics, qint64 index) const
{
    return OpenedTab(std::move(topics), index, m_identity);
}

QString OpenedTab::toString() const
{
    return QStringLiteral("OpenedTab(topics: %1, index: %2)").arg(listText(m_topics)).arg(m_index);
}

size_t qHash(const OpenedTab &tab, size_t seed)
{
    return qHashMulti(seed, qHashRange(tab.topics().begin(), tab.topics().end()), tab.index());
}

std::optional<OpenedTab> HomeState::currentOpenedTab(qint64 page) const
{
    if (page <= 0 || page > openedTabs.size())
        return std::nullopt;
    return openedTabs.at(page - 1);
}

std::optional<qint64> HomeState::currentSelectedTopic(qint64 page) const
{
    if (auto tab = currentOpenedTab(page))
        return tab->openedTopic();
    return std::nullopt;
}

bool HomeState::topicOpened(qint64 topicId) const
{
    return std::any_of(openedTabs.begin(), openedTabs.end(),
                       [topicId](const OpenedTab &tab) { return tab.openedTopic() == topicId; });
}

QString HomeState::toString() const
{
    QStringList tabs;
    for (const OpenedTab &tab : openedTabs)
        tabs << tab.toString();
    return QStringLiteral("HomeState(navigationRailIndex: %1, sideMenuOpen: %2, notesSidebarOpen: %3, openedTabs: [%4], "
                          "translation: %5)")
        .arg(navigationRailIndex)
        .arg(sideMenuOpen ? QStringLiteral("true") : QStringLiteral("false"),
             notesSidebarOpen ? QStringLiteral("true") : QStringLiteral("false"), tabs.join(QStringLiteral(", ")),
             translation ? translation->toString() : QStringLiteral("null"));
}

size_t qHash(const HomeState &state, size_t seed)
{
    return qHashMulti(seed, state.navigationRailIndex, state.sideMenuOpen, state.notesSidebarOpen,
                      qHashRange(state.openedTabs.begin(), state.openedTabs.end()),
                      state.translation ? qHash(*state.translation) : size_t(0));
}

} // namespace qly
