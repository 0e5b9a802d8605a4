// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "search_list_state.h"
#include "app/shared/models/topic.h"
#include "providers/provider.h"

#include <QList>
#include <QString>
#include <QStringMatcher>

#include <optional>

#include "providers/task.h"

namespace qly {

class LocalDb;
class SearchIndex;

// What a search list shows for a query: its topics in order, and what it shows beside them.
struct SearchFindings {
    QList<RawTopic> topics;
    SearchDetails details;
};

// Finds topics for a query.
class SearchListService {
public:
    virtual ~SearchListService() = default;
    virtual QCoro::Task<QList<RawTopic>> search(QString query) = 0;
    // The list's results: by default search()'s topics alone.
    virtual QCoro::Task<SearchFindings> find(QString query);
    // The lines of text of more of find()'s results; by default none.
    virtual QCoro::Task<QHash<qint64, SearchSnippet>> snippets(QString query, QList<qint64> topics);
};

// Topics whose title is the query or whose text contains it, the likeliest entry first.
class SearchService : public SearchListService {};

// How well a title answers a query, best first: 0 the title is the query, 1 it starts with it,
// 2 it holds it as a word, 3 it holds it, 4 not at all (the match is in the text only). Letter
// case does not count.
int relevanceTier(const QString &title, const QString &query);

// relevanceTier() for one query and many titles: the titles that do not hold the query, most of
// them, are told at once.
class TitleRanker {
public:
    explicit TitleRanker(const QString &query) : m_query(query.trimmed()), m_matcher(m_query, Qt::CaseInsensitive) {}

    int tier(const QString &title) const;

private:
    QString m_query;
    QStringMatcher m_matcher;
};

// Index entries (titles and synonyms) that start with the query; every entry for an empty one.
class IndexService : public SearchListService {};

// Runs a service's statement with the query bound, never pasted in, and sorts the rows by
// title in UTF-16 code-unit order, first by their relevanceTier() when ranked by a query; a row
// without a title is "Untitled".
class LocalDbSearchListServiceImpl {
public:
    explicit LocalDbSearchListServiceImpl(std::shared_ptr<LocalDb> db) : m_db(std::move(db)) {}
    virtual ~LocalDbSearchListServiceImpl() = default;

protected:
    // Sorted as above unless `sorted` is false (the rows in the order read).
    QCoro::Task<QList<RawTopic>> run(QString sql, QVariantList arguments,
                                     std::optional<QString> rankedBy = std::nullopt, bool sorted = true);

private:
    std::shared_ptr<LocalDb> m_db;
};

// Topics whose title is the query or whose body holds it (LIKE, ASCII case-insensitive, the
// query's own % and _ keeping their meaning). Through the search index when it is ready and can
// serve the query, else by scanning every topic; both give the same topics.
class LocalDbSearchServiceImpl final : public SearchService, private LocalDbSearchListServiceImpl {
public:
    explicit LocalDbSearchServiceImpl(std::shared_ptr<LocalDb> db, std::shared_ptr<SearchIndex> index = nullptr)
        : LocalDbSearchListServiceImpl(db), m_db(std::move(db)), m_index(std::move(index))
    {
    }
    QCoro::Task<QList<RawTopic>> search(QString query) override;
    // search()'s topics ranked for a reader, with the topics that hold the query's words in any
    // order when it finds only a few, a line of each result's text, and spellings the index knows
    // when little is found. Without the search index ready, search() alone.
    QCoro::Task<SearchFindings> find(QString query) override;
    // The lines of text of more results of `query` (those find() leaves without one).
    QCoro::Task<QHash<qint64, SearchSnippet>> snippets(QString query, QList<qint64> topics) override;

    // How many results find() gives a line of text at once; the list asks for the others.
    static constexpr int snippetsAtOnce = 24;
    // Fewer results of a query than this and find() looks for its words in any order and for
    // other spellings.
    static constexpr int fewResults = 5;

private:
    // The topics the query finds, in no particular order.
    QCoro::Task<QList<RawTopic>> phraseTopics(QString query);
    // search()'s order: by relevanceTier(), then by title.
    static QList<RawTopic> inTitleOrder(QList<RawTopic> topics, const QString &query);

    std::shared_ptr<LocalDb> m_db;
    std::shared_ptr<SearchIndex> m_index;
};

class LocalDbIndexServiceImpl final : public IndexService, private LocalDbSearchListServiceImpl {
public:
    using LocalDbSearchListServiceImpl::LocalDbSearchListServiceImpl;
    QCoro::Task<QList<RawTopic>> search(QString query) override;
};

extern const Provider<SearchService> searchServiceProvider;
extern const Provider<IndexService> indexServiceProvider;

} // namespace qly
