#pragma once

#include "app/shared/models/topic.h"
#include "providers/provider.h"

#include <QList>
#include <QString>

#include "providers/task.h"

namespace qly {

class LocalDb;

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
// title in UTF-16 code-unit order; a row without a title is "Untitled".
class LocalDbSearchListServiceImpl {
public:
    explicit LocalDbSearchListServiceImpl(std::shared_ptr<LocalDb> db) : m_db(std::move(db)) {}
    virtual ~LocalDbSearchListServiceImpl() = default;

protected:
    QCoro::Task<QList<RawTopic>> run(QString sql, QVariantList arguments);

private:
    std::shared_ptr<LocalDb> m_db;
};

class LocalDbSearchServiceImpl final : public SearchService, private LocalDbSearchListServiceImpl {
public:
    using LocalDbSearchListServiceImpl::LocalDbSearchListServiceImpl;
    QCoro::Task<QList<RawTopic>> search(QString query) override;
};

class LocalDbIndexServiceImpl final : public IndexService, private LocalDbSearchListServiceImpl {
public:
    using LocalDbSearchListServiceImpl::LocalDbSearchListServiceImpl;
    QCoro::Task<QList<RawTopic>> search(QString query) override;
};

extern const Provider<SearchService> searchServiceProvider;
extern const Provider<IndexService> indexServiceProvider;

} // namespace qly
