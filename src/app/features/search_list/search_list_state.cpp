// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "search_list_state.h"

#include <QStringList>

namespace qly {

QString GroupByFirstLetterRawTopic::toString() const
{
    QStringList texts;
    for (const RawTopic &topic : topics)
        texts << topic.toString();
    return QStringLiteral("GroupByFirstLetterRawTopic(letter: %1, topics: [%2])").arg(letter, texts.join(", "));
}

QList<GroupByFirstLetterRawTopic> groupByFirstLetter(const QList<RawTopic> &topics)
{
    QList<GroupByFirstLetterRawTopic> groups;
    QHash<QString, qsizetype> at;
    for (const RawTopic &topic : topics) {
        const QString letter = topic.firstLetter();
        auto found = at.find(letter);
        if (found == at.end()) {
            found = at.insert(letter, groups.size());
            groups.append(GroupByFirstLetterRawTopic{letter, {}});
        }
        groups[*found].topics.append(topic);
    }
    return groups;
}

QList<GroupByFirstLetterRawTopic> runsByFirstLetter(const QList<RawTopic> &topics)
{
    QList<GroupByFirstLetterRawTopic> groups;
    for (const RawTopic &topic : topics) {
        const QString letter = topic.firstLetter();
        if (groups.isEmpty() || groups.last().letter != letter)
            groups.append(GroupByFirstLetterRawTopic{letter, {}});
        groups.last().topics.append(topic);
    }
    return groups;
}

SearchListState SearchListState::searching(QString query)
{
    SearchListState state(Kind::searching);
    state.m_query = std::move(query);
    return state;
}

SearchListState SearchListState::searched(QString query, QList<GroupByFirstLetterRawTopic> topics,
                                          std::optional<GroupByFirstLetterRawTopic> selectedForViewAll,
                                          SearchDetails details)
{
    SearchListState state(Kind::searched);
    state.m_details = std::move(details);
    state.m_query = std::move(query);
    state.m_topics = std::move(topics);
    state.m_selectedForViewAll = std::move(selectedForViewAll);
    return state;
}

SearchListState SearchListState::error(QString query, AppException exception)
{
    SearchListState state(Kind::error);
    state.m_query = std::move(query);
    state.m_exception = std::move(exception);
    return state;
}

std::optional<QString> SearchListState::query() const
{
    return m_kind == Kind::initial ? std::nullopt : std::optional<QString>(m_query);
}

bool operator==(const SearchListState &a, const SearchListState &b)
{
    const auto messages = [](const SearchListState &s) {
        return s.m_exception ? std::optional<QString>(s.m_exception->message()) : std::nullopt;
    };
    return a.m_kind == b.m_kind && a.m_query == b.m_query && a.m_topics == b.m_topics &&
           a.m_selectedForViewAll == b.m_selectedForViewAll && messages(a) == messages(b) && a.m_details == b.m_details;
}

QString SearchListState::toString() const
{
    switch (m_kind) {
    case Kind::initial:
        return QStringLiteral("SearchListState.initial()");
    case Kind::searching:
        return QStringLiteral("SearchListState.searching(query: %1)").arg(m_query);
    case Kind::searched: {
        QStringList groups;
        for (const auto &group : m_topics)
            groups << group.toString();
        return QStringLiteral("SearchListState.searched(query: %1, topics: [%2], selectedForViewAll: %3)")
            .arg(m_query, groups.join(", "),
                 m_selectedForViewAll ? m_selectedForViewAll->toString() : QStringLiteral("null"));
    }
    case Kind::error:
        return QStringLiteral("SearchListState.error(query: %1, exception: %2)").arg(m_query, m_exception->toString());
    }
    return {};
}

} // namespace qly
