#include "search_list_service.h"
#include "app/shared/services/local_db.h"
#include "app/shared/services/search_index.h"
#include "app/utils/logger.h"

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

int relevanceTier(const QString &title, const QString &query)
{
    const QString q = query.trimmed();
    if (q.isEmpty())
        return 4;
    if (title.compare(q, Qt::CaseInsensitive) == 0)
        return 0;
    if (title.startsWith(q, Qt::CaseInsensitive))
        return 1;
    auto wordChar = [](QChar c) { return c.isLetterOrNumber(); };
    qsizetype at = title.indexOf(q, 0, Qt::CaseInsensitive);
    if (at < 0)
        return 4;
    for (; at >= 0; at = title.indexOf(q, at + 1, Qt::CaseInsensitive)) {
        const qsizetype end = at + q.size();
        if ((at == 0 || !wordChar(title.at(at - 1))) && (end >= title.size() || !wordChar(title.at(end))))
            return 2;
    }
    return 3;
}

QCoro::Task<QList<RawTopic>> LocalDbSearchServiceImpl::search(QString query)
{
    // Built with << (compiler: braced lists, see providers/task.h).
    QVariantList values;
    values << query << QStringLiteral("%") + query + QStringLiteral("%");
    const QString scan = QStringLiteral("SELECT id, title FROM xenon_data WHERE title LIKE ?1 OR body LIKE ?2 ORDER BY title");
    std::shared_ptr<SearchIndex> index = m_index;
    QList<RawTopic> topics;
    bool found = false;
    if (index && index->ready() && SearchIndex::serves(query)) {
        // The index names the candidates; each is confirmed with the scan's own condition, or for
        // a query of plain ASCII characters with holds_text(), which answers as that LIKE does.
        const bool plain = std::all_of(query.cbegin(), query.cend(), [](QChar c) {
            return c.unicode() >= 1 && c.unicode() <= 127 && c != QLatin1Char('%') && c != QLatin1Char('_');
        });
        const QString indexed =
            QStringLiteral("SELECT id, title FROM xenon_data WHERE id IN (SELECT rowid FROM xenon_search WHERE xenon_search "
                           "MATCH ?3) AND (title LIKE ?1 OR %1) ORDER BY title")
                .arg(plain ? QStringLiteral("holds_text(body, ?4)") : QStringLiteral("body LIKE ?2"));
        QVariantList withCandidates = values;
        withCandidates << SearchIndex::candidates(query);
        if (plain)
            withCandidates << query;
        try {
            QCoro::Task<QList<RawTopic>> through = run(indexed, withCandidates);
            topics = co_await std::move(through);
            found = true;
        } catch (...) {
            logError(QStringLiteral("A search through the index failed; searches scan from now on"), std::current_exception());
            index->distrust();
        }
    }
    if (!found) {
        QCoro::Task<QList<RawTopic>> scanning = run(scan, values);
        topics = co_await std::move(scanning);
    }
    // The entry a reader looks for first, then the titles that name it, then the rest; title
    // order within each.
    std::vector<std::pair<int, RawTopic>> ranked;
    ranked.reserve(static_cast<std::size_t>(topics.size()));
    for (const RawTopic &topic : topics)
        ranked.emplace_back(relevanceTier(topic.title(), query), topic);
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    topics.clear();
    for (auto &[tier, topic] : ranked)
        topics.append(std::move(topic));
    co_return topics;
}

QCoro::Task<QList<RawTopic>> LocalDbIndexServiceImpl::search(QString query)
{
    if (query.isEmpty())
        return run(QStringLiteral("SELECT data_id AS id, title FROM xenon_index ORDER BY title"), {});
    // Read in the order of the case-blind title index that serves the prefix (a sort in SQL would
    // cost a temporary tree); the titles are put in order once they are read.
    return run(QStringLiteral("SELECT data_id AS id, title FROM xenon_index WHERE title LIKE ?1"),
               QVariantList{query + QStringLiteral("%")});
}

const Provider<SearchService> searchServiceProvider{QStringLiteral("searchServiceProvider"), [](Ref &ref) {
    return std::make_shared<LocalDbSearchServiceImpl>(ref.watch(localDbProvider), ref.watch(searchIndexProvider));
}};

const Provider<IndexService> indexServiceProvider{QStringLiteral("indexServiceProvider"), [](Ref &ref) {
    return std::make_shared<LocalDbIndexServiceImpl>(ref.watch(localDbProvider));
}};

} // namespace qly
