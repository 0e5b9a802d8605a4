// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "search_list_service.h"
#include "app/shared/services/local_db.h"
#include "app/shared/services/search_index.h"
#include "app/utils/logger.h"

#include <QStringMatcher>

#include <algorithm>

namespace qly {

QCoro::Task<SearchFindings> SearchListService::find(QString query)
{
    SearchFindings found;
    found.topics = co_await search(std::move(query));
    co_return found;
}

QCoro::Task<QHash<qint64, SearchSnippet>> SearchListService::snippets(QString, QList<qint64>)
{
    co_return QHash<qint64, SearchSnippet>();
}

QCoro::Task<QList<RawTopic>> LocalDbSearchListServiceImpl::run(QString sql, QVariantList arguments,
                                                               std::optional<QString> rankedBy, bool sorted)
{
    auto db = m_db; // the service may be let go while the query runs
    const DbTable rows = co_await db->rawTable(std::move(sql), std::move(arguments)); // id, title
    if (!sorted) {
        QList<RawTopic> read;
        read.reserve(rows.rows());
        for (qsizetype row = 0; row < rows.rows(); ++row) {
            const QVariant &title = rows.at(row, 1);
            read.append(RawTopic(rows.at(row, 0).toLongLong(),
                                 title.isNull() || !title.isValid() ? QStringLiteral("Untitled") : title.toString()));
        }
        co_return read;
    }
    std::optional<TitleRanker> ranker;
    if (rankedBy)
        ranker.emplace(*rankedBy);
    std::vector<std::pair<int, RawTopic>> ranked;
    ranked.reserve(static_cast<std::size_t>(rows.rows()));
    for (qsizetype row = 0; row < rows.rows(); ++row) {
        const QVariant &title = rows.at(row, 1);
        RawTopic topic(rows.at(row, 0).toLongLong(),
                       title.isNull() || !title.isValid() ? QStringLiteral("Untitled") : title.toString());
        const int tier = ranker ? ranker->tier(topic.title()) : 0;
        ranked.emplace_back(tier, std::move(topic));
    }
    // By tier, then in UTF-16 code units (every title that starts upper-case comes before the
    // lower-case ones), topics of one title in the order they were stored.
    std::sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first < b.first;
        const int order = QString::compare(a.second.title(), b.second.title());
        return order != 0 ? order < 0 : a.second.id() < b.second.id();
    });
    QList<RawTopic> topics;
    topics.reserve(static_cast<qsizetype>(ranked.size()));
    for (auto &[tier, topic] : ranked)
        topics.append(std::move(topic));
    co_return topics;
}

int TitleRanker::tier(const QString &title) const
{
    if (m_query.isEmpty() || m_matcher.indexIn(title) < 0)
        return 4;
    if (title.compare(m_query, Qt::CaseInsensitive) == 0)
        return 0;
    if (title.startsWith(m_query, Qt::CaseInsensitive))
        return 1;
    auto wordChar = [](QChar c) { return c.isLetterOrNumber(); };
    for (qsizetype at = m_matcher.indexIn(title); at >= 0; at = m_matcher.indexIn(title, at + 1)) {
        const qsizetype end = at + m_query.size();
        if ((at == 0 || !wordChar(title.at(at - 1))) && (end >= title.size() || !wordChar(title.at(end))))
            return 2;
    }
    return 3;
}

int relevanceTier(const QString &title, const QString &query)
{
    return TitleRanker(query).tier(title);
}

QList<RawTopic> LocalDbSearchServiceImpl::inTitleOrder(QList<RawTopic> topics, const QString &query)
{
    std::vector<std::pair<int, RawTopic>> ranked;
    ranked.reserve(static_cast<std::size_t>(topics.size()));
    const TitleRanker ranker(query);
    for (RawTopic &topic : topics) {
        const int tier = ranker.tier(topic.title());
        ranked.emplace_back(tier, std::move(topic));
    }
    // By tier, then in UTF-16 code units (every title that starts upper-case comes before the
    // lower-case ones), topics of one title in the order they were stored.
    std::sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first < b.first;
        const int order = QString::compare(a.second.title(), b.second.title());
        return order != 0 ? order < 0 : a.second.id() < b.second.id();
    });
    topics.clear();
    for (auto &[tier, topic] : ranked)
        topics.append(std::move(topic));
    return topics;
}

QCoro::Task<QList<RawTopic>> LocalDbSearchServiceImpl::search(QString query)
{
    QCoro::Task<QList<RawTopic>> found = phraseTopics(query);
    co_return inTitleOrder(co_await std::move(found), query);
}

QCoro::Task<QList<RawTopic>> LocalDbSearchServiceImpl::phraseTopics(QString query)
{
    // A query of plain ASCII characters is confirmed with topic_holds_text(), which answers as
    // the LIKE does, only without LIKE's decoding and reading each body only up to its first
    // match. Through the search index, the titles come from an index of their own.
    const bool plain = std::all_of(query.cbegin(), query.cend(), [](QChar c) {
        return c.unicode() >= 1 && c.unicode() <= 127 && c != QLatin1Char('%') && c != QLatin1Char('_');
    });
    // Built with << (compiler: braced lists, see providers/task.h).
    QVariantList values;
    values << query << QStringLiteral("%") + query + QStringLiteral("%");
    const QString scan =
        plain ? QStringLiteral(
                    "SELECT id, title FROM xenon_data WHERE title LIKE ?1 OR topic_holds_text(id, ?3, typeof(body))")
              : QStringLiteral("SELECT id, title FROM xenon_data WHERE title LIKE ?1 OR body LIKE ?2");
    QVariantList scanValues = values;
    if (plain)
        scanValues << query;
    std::shared_ptr<SearchIndex> index = m_index;
    QList<RawTopic> topics;
    bool found = false;
    // What the index leaves out is not asked of it; a query that would ask for nothing scans.
    const QString sure = SearchIndex::sureMatches(query);
    const QString words = index ? SearchIndex::wordCandidates(query, index->leftOut().words) : QString();
    const bool served = index && index->ready() && SearchIndex::serves(query);
    QString trigrams;
    if (served) {
        trigrams = SearchIndex::candidates(query, plain && sure.isEmpty() && !words.isEmpty(), index->leftOut());
        if (trigrams.isEmpty())
            trigrams = SearchIndex::candidates(query, false, index->leftOut());
    }
    // Every trigram of a plain query common: the word index alone still spares the bodies of the
    // topics sure to match, or of those without its words.
    if (served && (!trigrams.isEmpty() || plain)) {
        // The index names the candidates; each is confirmed with the scan's own condition.
        // A one-word query: the candidates whose words begin with it are found without reading
        // them; only the others (the word inside a longer one, or not there at all) have their
        // bodies read. Any other plain query reads the bodies only of the candidates that also
        // hold its words where the query places them.
        const QString inWords = QStringLiteral("id IN (SELECT rowid FROM xenon_words WHERE xenon_words MATCH ?5)");
        const QString holds = QStringLiteral("topic_holds_text(id, ?4, typeof(body))");
        const QString confirmed = !plain            ? QStringLiteral("title LIKE ?1 OR body LIKE ?2")
                                  : !sure.isEmpty() ? QStringLiteral("%1 OR title LIKE ?1 OR %2").arg(inWords, holds)
                                  : !words.isEmpty()
                                      ? QStringLiteral("title LIKE ?1 OR (%1 AND %2)").arg(inWords, holds)
                                      : QStringLiteral("title LIKE ?1 OR %1").arg(holds);
        const QString candidates = trigrams.isEmpty()
                                       ? QStringLiteral("?3 = ''") // every topic
                                       : QStringLiteral(
                                             "id IN (SELECT rowid FROM xenon_search WHERE xenon_search MATCH ?3)");
        const QString indexed = QStringLiteral("SELECT id, title FROM xenon_data%1 WHERE %2 AND (%3)")
                                    .arg(plain ? QStringLiteral(" AS topic INDEXED BY xenon_search_titles") : QString(),
                                         candidates, confirmed);
        QVariantList withCandidates = values;
        withCandidates << trigrams;
        if (plain)
            withCandidates << query;
        if (!sure.isEmpty()) // a word is plain
            withCandidates << sure;
        else if (!words.isEmpty()) // so are its words
            withCandidates << words;
        try {
            QCoro::Task<QList<RawTopic>> through = run(indexed, withCandidates, std::nullopt, false);
            topics = co_await std::move(through);
            found = true;
        } catch (...) {
            logError(QStringLiteral("A search through the index failed; searches scan from now on"),
                     std::current_exception());
            index->distrust();
        }
    }
    if (!found) {
        QCoro::Task<QList<RawTopic>> scanning = run(scan, scanValues, std::nullopt, false);
        topics = co_await std::move(scanning);
    }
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

const Provider<SearchService> searchServiceProvider{
    QStringLiteral("searchServiceProvider"),
    [](Ref &ref) {
        return std::make_shared<LocalDbSearchServiceImpl>(ref.watch(localDbProvider), ref.watch(searchIndexProvider));
    },
};

const Provider<IndexService> indexServiceProvider{
    QStringLiteral("indexServiceProvider"),
    [](Ref &ref) { return std::make_shared<LocalDbIndexServiceImpl>(ref.watch(localDbProvider)); }};

} // namespace qly
