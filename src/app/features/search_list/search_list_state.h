#pragma once

#include "app/shared/models/topic.h"
#include "app/utils/exception.h"

#include <QList>
#include <QString>

#include <optional>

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

// Where a search list stands: nothing asked, a query on its way, its results, or its failure.
class SearchListState final {
public:
    enum class Kind { initial, searching, searched, error };

    static SearchListState initial() { return SearchListState(Kind::initial); }
    static SearchListState searching(QString query);
    static SearchListState searched(QString query, QList<GroupByFirstLetterRawTopic> topics,
                                    std::optional<GroupByFirstLetterRawTopic> selectedForViewAll = std::nullopt);
    static SearchListState error(QString query, AppException exception);

    Kind kind() const { return m_kind; }
    // The query of every case but the initial one.
    std::optional<QString> query() const;
    const QList<GroupByFirstLetterRawTopic> &topics() const { return m_topics; }
    const std::optional<GroupByFirstLetterRawTopic> &selectedForViewAll() const { return m_selectedForViewAll; }
    const std::optional<AppException> &exception() const { return m_exception; }

    QString toString() const;
    friend bool operator==(const SearchListState &a, const SearchListState &b);

private:
    explicit SearchListState(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    QString m_query;
    QList<GroupByFirstLetterRawTopic> m_topics;
    std::optional<GroupByFirstLetterRawTopic> m_selectedForViewAll;
    std::optional<AppException> m_exception;
};

} // namespace qly
