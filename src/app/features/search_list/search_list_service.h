#pragma once

#include "app/shared/models/topic.h"
#include "providers/provider.h"

#include <QList>
#include <QString>

#include <optional>

#include "providers/task.h"

namespace qly {

class LocalDb;
class SearchIndex;

// Finds topics for a query.
class SearchListService {
public:
    virtual ~SearchListService() = default;
    virtual QCoro::Task<QList<RawTopic>> search(QString query) = 0;
};

// Topics whose title is the query or whose text contains it, the likeliest entry first.
class SearchService : public SearchListService {};

// How well a title answers a query, best first: 0 the title is the query, 1 it starts with it,
// 2 it holds it as a word, 3 it holds it, 4 not at all (the match is in the text only). Letter
// case does not count.
int relevanceTier(const QString &title, const QString &query);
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
    QCoro::Task<QList<RawTopic>> run(QString sql, QVariantList arguments, std::optional<QString> rankedBy = std::nullopt);

private:
    std::shared_ptr<LocalDb> m_db;
};

// Topics whose title is the query or whose body holds it (LIKE, ASCII case-insensitive, the
// query's own % and _ keeping their meaning). Through the search index when it is ready and can
// serve the query, else by scanning every topic; both give the same topics.
class LocalDbSearchServiceImpl final : public SearchService, private LocalDbSearchListServiceImpl {
public:
    explicit LocalDbSearchServiceImpl(std::shared_ptr<LocalDb> db, std::shared_ptr<SearchIndex> index = nullptr)
        : LocalDbSearchListServiceImpl(std::move(db)), m_index(std::move(index))
    {
    }
    QCoro::Task<QList<RawTopic>> search(QString query) override;

private:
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
