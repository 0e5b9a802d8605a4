// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/shared/models/topic.h"
#include "app/utils/exception.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace qly {

// One letter section of results: "A" to "Z", or "#" for everything else.
struct GroupByFirstLetterRawTopic {
    QString letter;
    QList<RawTopic> topics;

    QString toString() const;
    friend bool operator==(const GroupByFirstLetterRawTopic &, const GroupByFirstLetterRawTopic &) = default;
};

// Groups in the order of each letter's first appearance, topics in result order.
QList<GroupByFirstLetterRawTopic> groupByFirstLetter(const QList<RawTopic> &topics);
// The same sections for a list whose order counts: each run of titles with one first letter is a
// section of its own, so the topics stay in the order given.
QList<GroupByFirstLetterRawTopic> runsByFirstLetter(const QList<RawTopic> &topics);

// One line of a topic's text that shows why the search found it, the query's words in it marked
// (each a start and a length, in UTF-16 code units).
struct SearchSnippet {
    QString text;
    QList<std::pair<int, int>> marks;

    friend bool operator==(const SearchSnippet &, const SearchSnippet &) = default;
};

// What a search list shows of its results beside their topics. The results are in three runs:
// the query's own results (the phrase as typed), then the topics that hold all of its words in any
// order (under "All the words"), then those that hold most of them (under "Most of the words").
struct SearchDetails {
    qsizetype phraseResults = -1; // how many results are the query's own; -1: all of them
    qsizetype allWordsResults = 0;
    QHash<qint64, SearchSnippet> snippets;
    QStringList suggestions; // nearest spellings the index knows, best first ("Did you mean ...?")

    bool isEmpty() const { return phraseResults < 0 && snippets.isEmpty() && suggestions.isEmpty(); }
    friend bool operator==(const SearchDetails &, const SearchDetails &) = default;
};

// Where a search list stands: nothing asked, a query on its way, its results, or its failure.
class SearchListState final {
public:
    enum class Kind { initial, searching, searched, error };

    static SearchListState initial() { return SearchListState(Kind::initial); }
    static SearchListState searching(QString query);
    static SearchListState searched(QString query, QList<GroupByFirstLetterRawTopic> topics,
                                    std::optional<GroupByFirstLetterRawTopic> selectedForViewAll = std::nullopt,
                                    SearchDetails details = {});
    static SearchListState error(QString query, AppException exception);

    Kind kind() const { return m_kind; }
    // The query of every case but the initial one.
    std::optional<QString> query() const;
    const QList<GroupByFirstLetterRawTopic> &topics() const { return m_topics; }
    const std::optional<GroupByFirstLetterRawTopic> &selectedForViewAll() const { return m_selectedForViewAll; }
    const std::optional<AppException> &exception() const { return m_exception; }
    // Of the searched case: snippets, the runs of the results and spelling suggestions.
    const SearchDetails &details() const { return m_details; }

    QString toString() const;
    friend bool operator==(const SearchListState &a, const SearchListState &b);

private:
    explicit SearchListState(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    QString m_query;
    QList<GroupByFirstLetterRawTopic> m_topics;
    std::optional<GroupByFirstLetterRawTopic> m_selectedForViewAll;
    std::optional<AppException> m_exception;
    SearchDetails m_details;
};

} // namespace qly
