#include "search_list_service.h"
#include "app/shared/services/local_db.h"

#include <algorithm>

namespace qly {

QCoro::Task<QList<RawTopic>> LocalDbSearchListServiceImpl::run(QString sql, QVariantList arguments)
{
    auto db = m_db; // the service may be let go while the query runs
    const DbRows rows = co_await db->rawQuery(std::move(sql), std::move(arguments));
    QList<RawTopic> topics;
    topics.reserve(rows.size());
    for (const DbRow &row : rows) {
        const QVariant title = row.value(QStringLiteral("title"));
        topics.append(RawTopic(row.value(QStringLiteral("id")).toLongLong(),
                               title.isNull() || !title.isValid() ? QStringLiteral("Untitled") : title.toString()));
    }
    // UTF-16 code units: every title that starts upper-case comes before the lower-case ones.
    std::stable_sort(topics.begin(), topics.end(),
                     [](const RawTopic &a, const RawTopic &b) { return QString::compare(a.title(), b.title()) < 0; });
    co_return topics;
}

QCoro::Task<QList<RawTopic>> LocalDbSearchServiceImpl::search(QString query)
{
    return run(QStringLiteral("SELECT id, title FROM xenon_data WHERE title LIKE ?1 OR body LIKE ?2 ORDER BY title"),
               QVariantList{query, QStringLiteral("%") + query + QStringLiteral("%")});
}

QCoro::Task<QList<RawTopic>> LocalDbIndexServiceImpl::search(QString query)
{
    if (query.isEmpty())
        return run(QStringLiteral("SELECT data_id AS id, title FROM xenon_index ORDER BY title"), {});
    return run(QStringLiteral("SELECT data_id AS id, title FROM xenon_index WHERE title LIKE ?1 ORDER BY title"),
               QVariantList{query + QStringLiteral("%")});
}

const Provider<SearchService> searchServiceProvider{QStringLiteral("searchServiceProvider"), [](Ref &ref) {
    return std::make_shared<LocalDbSearchServiceImpl>(ref.watch(localDbProvider));
}};

const Provider<IndexService> indexServiceProvider{QStringLiteral("indexServiceProvider"), [](Ref &ref) {
    return std::make_shared<LocalDbIndexServiceImpl>(ref.watch(localDbProvider));
}};

} // namespace qly
