// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

// What the search list shows for a query beyond the topics that hold it: the ranking, the topics
// that hold its words in any order, each result's line of text and other spellings.

#include "quick_matches.h"
#include "search_list_service.h"
#include "app/shared/services/local_db.h"
#include "app/shared/services/reader_text.h"
#include "app/shared/services/search_index.h"
#include "app/utils/logger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>
#include <limits>
#include <optional>
#include <set>
#include <tuple>

namespace qly {

namespace {

// The query with its last word in the other number ("lungs" gives "lung", "berry" "berries"),
// as the quick matches shown while typing fold it, so that both lists agree.
QStringList otherNumbers(const QString &query)
{
    const QString q = query.toLower();
    if (q.size() < 3 || !q.back().isLetter())
        return {};
    QStringList forms = QuickMatches::numberForms(q);
    forms.removeAll(q);
    return forms;
}

// How an index entry answers a query, best first: 0 it is the query, 1 it starts with it as a
// word, 2 it holds it as a word, 4 neither.
int wordRelation(const QString &entry, const QString &query)
{
    if (query.isEmpty())
        return 4;
    if (entry.compare(query, Qt::CaseInsensitive) == 0)
        return 0;
    auto wordChar = [](QChar c) { return c.isLetterOrNumber(); };
    int best = 4;
    for (qsizetype at = entry.indexOf(query, 0, Qt::CaseInsensitive); at >= 0;
         at = entry.indexOf(query, at + 1, Qt::CaseInsensitive)) {
        const qsizetype end = at + query.size();
        if ((at == 0 || !wordChar(entry.at(at - 1))) && (end >= entry.size() || !wordChar(entry.at(end))))
            best = std::min(best, at == 0 ? 1 : 2);
    }
    return best;
}

int bestRelation(const QString &entry, const QString &query, const QStringList &forms)
{
    int best = wordRelation(entry, query);
    for (const QString &form : forms)
        best = std::min(best, wordRelation(entry, form));
    return best;
}

QString quotedTerm(const std::string &word)
{
    QString w = QString::fromStdString(word);
    return QLatin1Char('"') + w.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The word index's terms for the query's words; it holds no numbers.
QStringList quotedTerms(const std::vector<std::string> &words)
{
    QStringList terms;
    for (const std::string &word : words)
        if (!isNumber(word))
            terms << quotedTerm(word);
    return terms;
}

// The word index's query for the topics that hold all but one of the words (at least two).
QString mostTermsQuery(const QStringList &terms)
{
    if (terms.size() > 6)
        return terms.join(QStringLiteral(" OR "));
    QStringList alternatives;
    for (qsizetype left = 0; left < terms.size(); ++left) {
        QStringList kept = terms;
        kept.removeAt(left);
        alternatives << QLatin1Char('(') + kept.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    }
    return alternatives.join(QStringLiteral(" OR "));
}

QString idList(const QList<qint64> &ids)
{
    QJsonArray array;
    for (const qint64 id : ids)
        array.append(id);
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QString joinedWords(const std::vector<std::string> &words)
{
    QStringList joined;
    for (const std::string &word : words)
        joined << QString::fromStdString(word);
    return joined.join(QLatin1Char(' '));
}

// A snippet as search_snippet() gives it, its marks enclosed in 0x01 and 0x02.
SearchSnippet parsedSnippet(const QString &marked)
{
    SearchSnippet snippet;
    snippet.text.reserve(marked.size());
    int start = -1;
    for (const QChar c : marked) {
        if (c == QChar(0x01)) {
            start = int(snippet.text.size());
        } else if (c == QChar(0x02)) {
            if (start >= 0)
                snippet.marks.append({start, int(snippet.text.size()) - start});
            start = -1;
        } else {
            snippet.text += c;
        }
    }
    return snippet;
}

QString titleOf(const QVariant &title)
{
    return title.isNull() || !title.isValid() ? QStringLiteral("Untitled") : title.toString();
}

} // namespace

QCoro::Task<QHash<qint64, SearchSnippet>> LocalDbSearchServiceImpl::snippets(QString query, QList<qint64> topics)
{
    auto db = m_db;
    QHash<qint64, SearchSnippet> lines;
    if (topics.isEmpty())
        co_return lines;
    const QByteArray typed = query.trimmed().toUtf8();
    QVariantList bound;
    bound << query.trimmed() << joinedWords(queryWords(std::string_view(typed.constData(), std::size_t(typed.size()))))
          << idList(topics);
    const DbTable rows = co_await db->rawTable(
        QStringLiteral(
            "SELECT id, search_snippet(body, ?1, ?2) FROM xenon_data WHERE id IN (SELECT value FROM json_each(?3))"),
        bound);
    for (qsizetype row = 0; row < rows.rows(); ++row) {
        const QString marked = rows.at(row, 1).toString();
        if (!marked.isEmpty())
            lines.insert(rows.at(row, 0).toLongLong(), parsedSnippet(marked));
    }
    co_return lines;
}

QCoro::Task<SearchFindings> LocalDbSearchServiceImpl::find(QString query)
{
    auto db = m_db; // the service may be let go while the queries run
    std::shared_ptr<SearchIndex> index = m_index;
    SearchFindings found;
    const QString q = query.trimmed();
    const bool indexed = index && index->ready();
    const QByteArray typed = q.toUtf8();
    const std::vector<std::string> words = queryWords(std::string_view(typed.constData(), std::size_t(typed.size())));
    const QStringList terms = quotedTerms(words);
    const QStringList forms = otherNumbers(q);

    // The search's topics, their relevance (BM25, titles weighing most) and the index entries
    // (titles and synonyms) that hold the query, or its other number, as words: asked at once,
    // so that the database answers the next while this thread reads the one before.
    QCoro::Task<QList<RawTopic>> phrase = phraseTopics(query);
    std::optional<QCoro::Task<DbTable>> scoring;
    std::optional<QCoro::Task<DbTable>> naming;
    if (indexed && !terms.isEmpty()) {
        QVariantList bound;
        bound << terms.join(QStringLiteral(" AND "));
        scoring.emplace(db->rawTable(
            QStringLiteral("SELECT rowid, bm25(xenon_terms, 8.0, 1.0) FROM xenon_terms WHERE xenon_terms MATCH ?1"),
            bound));
    }
    if (indexed && std::any_of(q.cbegin(), q.cend(), [](QChar c) { return c.isLetterOrNumber(); })) {
        QStringList phrases;
        for (const QString &form : QStringList{q} + forms)
            phrases << QLatin1Char('"') + QString(form).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                           QLatin1Char('"');
        QVariantList bound;
        bound << phrases.join(QStringLiteral(" OR "));
        naming.emplace(db->rawTable(
            QStringLiteral(
                "SELECT i.data_id, i.title, d.title FROM xenon_names JOIN xenon_index AS i ON i.id = xenon_names.rowid "
                "JOIN xenon_data AS d ON d.id = i.data_id WHERE xenon_names MATCH ?1"),
            bound));
    }
    // Every query asked is awaited, whichever fails.
    std::exception_ptr phraseFailure;
    QList<RawTopic> own;
    try {
        own = co_await std::move(phrase);
    } catch (...) {
        phraseFailure = std::current_exception();
    }
    DbTable scored;
    DbTable entries;
    bool failed = false;
    try {
        if (scoring)
            scored = co_await std::move(*scoring);
    } catch (...) {
        logError(QStringLiteral("A search through the word index failed"), std::current_exception());
        failed = true;
    }
    try {
        if (naming)
            entries = co_await std::move(*naming);
    } catch (...) {
        logError(QStringLiteral("A search through the index's entries failed"), std::current_exception());
        failed = true;
    }
    if (phraseFailure)
        std::rethrow_exception(phraseFailure);
    if (!indexed || failed) {
        // Without the word index there is nothing to rank by: the search's own order.
        found.topics = inTitleOrder(std::move(own), query);
        co_return found;
    }

    try {
        QHash<qint64, double> scores;
        scores.reserve(scored.rows());
        for (qsizetype row = 0; row < scored.rows(); ++row)
            scores.insert(scored.at(row, 0).toLongLong(), scored.at(row, 1).toDouble());
        QHash<qint64, int> synonyms;  // topic: its best entry other than its title
        QHash<qint64, int> ownTitles; // topic: its title's relation, for titles of the other number
        QHash<qint64, QString> titles;
        {
            for (qsizetype row = 0; row < entries.rows(); ++row) {
                const qint64 id = entries.at(row, 0).toLongLong();
                const QString entry = entries.at(row, 1).toString();
                const QString title = titleOf(entries.at(row, 2));
                // An entry of the other number counts only as that word itself ("lung" for "lungs").
                const int relation = std::min(wordRelation(entry, q), bestRelation(entry, q, forms) == 0 ? 0 : 4);
                if (relation > 2)
                    continue;
                titles.insert(id, title);
                if (entry.compare(title, Qt::CaseInsensitive) == 0) {
                    ownTitles.insert(id, std::min(ownTitles.value(id, 4), relation));
                } else {
                    synonyms.insert(id, std::min(synonyms.value(id, 4), relation));
                }
            }
        }

        // The query's own results, and the topics an entry names: titles first by tier (a title
        // of the query's other number counts as the query), then synonyms, then the text's
        // matches by relevance, then whatever the word index does not tell apart.
        struct Ranked {
            int group;
            double key;
            RawTopic topic;
        };
        std::vector<Ranked> ranked;
        ranked.reserve(std::size_t(own.size()) + std::size_t(titles.size()));
        // The search's topics are distinct; an entry's topic is added once, unless among them.
        QHash<qint64, QString> extra = titles;
        const TitleRanker ranker(q);
        const auto rank = [&](const RawTopic &topic) {
            int tier = ranker.tier(topic.title());
            if (const auto it = ownTitles.constFind(topic.id()); it != ownTitles.constEnd())
                tier = std::min(tier, *it == 0 ? 0 : tier);
            const auto score = scores.constFind(topic.id());
            const double relevance = score == scores.constEnd() ? 0.0 : *score;
            // An exact synonym comes right after the exact titles, as the quick matches shown
            // while typing put it, so that the list does not reorder when these replace them
            // ("chest" gives Thorax (chest) before Chest Pain).
            const auto synonym = synonyms.constFind(topic.id());
            if (tier == 0)
                return Ranked{0, 0.0, topic};
            if (synonym != synonyms.constEnd() && *synonym == 0)
                return Ranked{1, relevance, topic};
            if (tier <= 3)
                return Ranked{tier + 1, 0.0, topic};
            if (synonym != synonyms.constEnd())
                return Ranked{5, *synonym * 1000.0 + relevance, topic};
            if (score != scores.constEnd())
                return Ranked{6, relevance, topic};
            return Ranked{7, 0.0, topic};
        };
        for (const RawTopic &topic : own) {
            extra.remove(topic.id());
            ranked.push_back(rank(topic));
        }
        for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
            ranked.push_back(rank(RawTopic(it.key(), it.value())));
        std::sort(ranked.begin(), ranked.end(), [](const Ranked &a, const Ranked &b) {
            if (a.group != b.group)
                return a.group < b.group;
            if (a.key != b.key)
                return a.key < b.key;
            const int order = QString::compare(a.topic.title(), b.topic.title());
            return order != 0 ? order < 0 : a.topic.id() < b.topic.id();
        });
        found.topics.reserve(qsizetype(ranked.size()));
        for (Ranked &r : ranked)
            found.topics.append(std::move(r.topic));
        found.details.phraseResults = found.topics.size();

        // Few of them: the topics that hold every word in any order, then those holding all but one.
        if (found.topics.size() < fewResults && terms.size() >= 2) {
            QSet<qint64> listed;
            for (const RawTopic &topic : std::as_const(found.topics))
                listed.insert(topic.id());
            const auto more = [&](const QString &match, int limit) -> QCoro::Task<qsizetype> {
                QVariantList bound;
                bound << match << limit;
                const DbTable rows = co_await db->rawTable(
                    QStringLiteral("SELECT xenon_terms.rowid, d.title FROM xenon_terms JOIN xenon_data AS d "
                                   "ON d.id = xenon_terms.rowid WHERE xenon_terms MATCH ?1 "
                                   "ORDER BY bm25(xenon_terms, 8.0, 1.0) LIMIT ?2"),
                    bound);
                qsizetype added = 0;
                for (qsizetype row = 0; row < rows.rows(); ++row) {
                    const qint64 id = rows.at(row, 0).toLongLong();
                    if (listed.contains(id))
                        continue;
                    listed.insert(id);
                    found.topics.append(RawTopic(id, titleOf(rows.at(row, 1))));
                    ++added;
                }
                co_return added;
            };
            // First the topics whose title (or synonym) is made of the query's words, in any
            // order: "throat sore cold" is asked by a reader who wants Sore Throat, whatever the
            // body of Sore Throat says of colds.
            qsizetype titled = 0;
            {
                QVariantList bound;
                bound << terms.join(QStringLiteral(" OR "));
                const DbTable named = co_await db->rawTable(
                    QStringLiteral(
                        "SELECT i.data_id, i.title, d.title FROM xenon_names JOIN xenon_index AS i ON i.id = xenon_names.rowid "
                        "JOIN xenon_data AS d ON d.id = i.data_id WHERE xenon_names MATCH ?1"),
                    bound);
                const std::set<std::string> asked(words.begin(), words.end());
                std::vector<std::tuple<int, QString, qint64>> made; // words left over, title, topic
                for (qsizetype row = 0; row < named.rows(); ++row) {
                    const qint64 id = named.at(row, 0).toLongLong();
                    const QByteArray entry = named.at(row, 1).toString().toUtf8();
                    const std::vector<std::string> entryWords = queryWords(
                        std::string_view(entry.constData(), std::size_t(entry.size())));
                    if (entryWords.size() < 2 || listed.contains(id) ||
                        !std::all_of(entryWords.begin(), entryWords.end(),
                                     [&](const std::string &w) { return asked.count(w) > 0; }))
                        continue;
                    made.emplace_back(int(asked.size() - entryWords.size()), titleOf(named.at(row, 2)), id);
                }
                std::sort(made.begin(), made.end());
                for (const auto &[left, title, id] : made)
                    if (!listed.contains(id)) {
                        listed.insert(id);
                        found.topics.append(RawTopic(id, title));
                        ++titled;
                    }
            }
            const QString all = terms.join(QStringLiteral(" AND "));
            QCoro::Task<qsizetype> allWords = more(all, 100);
            found.details.allWordsResults = titled + co_await std::move(allWords);
            if (terms.size() >= 3) {
                QCoro::Task<qsizetype> mostWords = more(mostTermsQuery(terms), 50);
                co_await std::move(mostWords);
            }
        }

        // Little found: the nearest spellings among the index's titles and their words.
        if (found.details.phraseResults + found.details.allWordsResults < fewResults && q.size() >= 3) {
            const int most = q.size() <= 4 ? 1 : 2;
            QStringList suggestions;
            QVariantList bound;
            bound << q << most;
            const DbTable near = co_await db->rawTable(
                QStringLiteral("SELECT m FROM (SELECT DISTINCT spelling_match(title, ?1, ?2) AS m FROM xenon_index) "
                               "WHERE m IS NOT NULL"),
                bound);
            std::vector<std::tuple<int, int, QString>> nearest; // distance, length, spelling
            for (qsizetype row = 0; row < near.rows(); ++row) {
                const QString m = near.at(row, 0).toString();
                const qsizetype tab = m.indexOf(QLatin1Char('\t'));
                const int distance = m.left(tab).toInt();
                const QString spelling = m.mid(tab + 1);
                if (distance > 0)
                    nearest.emplace_back(distance, int(spelling.size()), spelling);
            }
            std::sort(nearest.begin(), nearest.end());
            for (const auto &[distance, length, spelling] : nearest) {
                const QString shown = spelling.toLower();
                if (shown != q.toLower() && !suggestions.contains(shown))
                    suggestions << shown;
                if (suggestions.size() == 3)
                    break;
            }
            // A query of several words: each word the word index does not know, spelled nearer.
            if (suggestions.isEmpty() && words.size() >= 2 && words.size() <= 4) {
                QString corrected = q.toLower();
                bool changed = false;
                for (const std::string &word : words) {
                    if (word.size() < 4 || isNumber(word))
                        continue;
                    QVariantList known;
                    known << quotedTerm(word);
                    const DbTable count = co_await db->rawTable(
                        QStringLiteral(
                            "SELECT count(*) FROM (SELECT 1 FROM xenon_terms WHERE xenon_terms MATCH ?1 LIMIT 1)"),
                        known);
                    if (count.rows() > 0 && count.at(0, 0).toInt() > 0)
                        continue;
                    QVariantList asked;
                    asked << QString::fromStdString(word) << (word.size() <= 4 ? 1 : 2);
                    const DbTable nearWord = co_await db->rawTable(
                        QStringLiteral(
                            "SELECT m FROM (SELECT DISTINCT spelling_match(title, ?1, ?2) AS m FROM xenon_index) "
                            "WHERE m IS NOT NULL"),
                        asked);
                    std::vector<std::pair<int, QString>> options;
                    for (qsizetype row = 0; row < nearWord.rows(); ++row) {
                        const QString m = nearWord.at(row, 0).toString();
                        const qsizetype tab = m.indexOf(QLatin1Char('\t'));
                        const QString spelling = m.mid(tab + 1).toLower();
                        if (!spelling.contains(QLatin1Char(' ')) && m.left(tab).toInt() > 0)
                            options.emplace_back(m.left(tab).toInt(), spelling);
                    }
                    if (options.empty())
                        continue;
                    std::sort(options.begin(), options.end());
                    const QString from = QString::fromStdString(word);
                    const qsizetype at = corrected.indexOf(from);
                    if (at >= 0) {
                        corrected.replace(at, from.size(), options.front().second);
                        changed = true;
                    }
                }
                if (changed)
                    suggestions << corrected;
            }
            found.details.suggestions = suggestions;
        }

        // The first results' lines of text; the list asks for the others as they show.
        QList<qint64> first;
        for (qsizetype i = 0; i < std::min<qsizetype>(snippetsAtOnce, found.topics.size()); ++i)
            first << found.topics.at(i).id();
        QCoro::Task<QHash<qint64, SearchSnippet>> lines = snippets(q, first);
        found.details.snippets = co_await std::move(lines);
    } catch (...) {
        logError(QStringLiteral("A search through the word index failed"), std::current_exception());
        failed = true;
    }
    if (failed) { // the search's own results still stand
        found = SearchFindings();
        found.topics = inTitleOrder(std::move(own), query);
    }
    co_return found;
}

} // namespace qly
