// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "search_index.h"
#include "local_db.h"
#include "sparse_tokenizer.h"
#include "app/utils/exception.h"
#include "app/utils/logger.h"

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

namespace qly {

namespace {

// Every topic is indexed once the index is whole; while it is built, the topics up to
// `built_to` are, and the triggers touch only those.
constexpr qint64 wholeIndex = std::numeric_limits<qint64>::max();

// How many topics tell which tokens are common: enough to tell a half of them within a few
// hundredths, few enough to be read at once.
constexpr int sampledTopics = 600;

QStringList dropStatements()
{
    return {QStringLiteral("DROP TRIGGER IF EXISTS xenon_search_ai"),
            QStringLiteral("DROP TRIGGER IF EXISTS xenon_search_ad"),
            QStringLiteral("DROP TRIGGER IF EXISTS xenon_search_au"),
            QStringLiteral("DROP TRIGGER IF EXISTS xenon_names_ai"),
            QStringLiteral("DROP TRIGGER IF EXISTS xenon_names_ad"),
            QStringLiteral("DROP TRIGGER IF EXISTS xenon_names_au"),
            QStringLiteral("DROP TABLE IF EXISTS xenon_names"),
            QStringLiteral("DROP TABLE IF EXISTS xenon_search"),
            QStringLiteral("DROP TABLE IF EXISTS xenon_words"),
            QStringLiteral("DROP TABLE IF EXISTS xenon_terms"),
            QStringLiteral("DROP INDEX IF EXISTS xenon_search_titles"),
            QStringLiteral("DROP TABLE IF EXISTS xenon_search_state")};
}

// A body as LIKE reads it: up to its first NUL.
QString likeText(const QString &row)
{
    return QStringLiteral(
               "CASE instr(%1.body, char(0)) WHEN 0 THEN %1.body ELSE substr(%1.body, 1, instr(%1.body, char(0)) - 1) END")
        .arg(row);
}

// The tokens that more than `share` of the topics hold, and so narrow a search down too little
// to earn their place in an index: read from an index of FTS5's own `tokenizer` over a sample of
// the topics spread evenly over them (about `sampled`), which is made and dropped in the
// transaction. ASCII tokens only (see sparse_tokenizer.h).
LeftOutTokens commonTokens(DbTransaction &transaction, const QString &tokenizer, const QString &columns, int sampled,
                           double share)
{
    transaction.execute(QStringLiteral("DROP TABLE IF EXISTS temp.xenon_sample_vocabulary"));
    transaction.execute(QStringLiteral("DROP TABLE IF EXISTS temp.xenon_sample"));
    transaction.execute(QStringLiteral("CREATE VIRTUAL TABLE temp.xenon_sample USING fts5(title, body, content='', "
                                       "tokenize='%1', detail=none)")
                            .arg(tokenizer));
    QVariantList bound;
    bound << sampled;
    transaction.execute(
        QStringLiteral("INSERT INTO temp.xenon_sample (rowid, title, body) SELECT id, %1 FROM xenon_data "
                       "WHERE id IN (SELECT id FROM (SELECT id, row_number() OVER (ORDER BY id) AS place "
                       "FROM xenon_data) WHERE place % max(1, (SELECT count(*) FROM xenon_data) / ?1) = 0)")
            .arg(columns),
        bound);
    transaction.execute(
        QStringLiteral("CREATE VIRTUAL TABLE temp.xenon_sample_vocabulary USING fts5vocab(temp, xenon_sample, row)"));
    QVariantList shared;
    shared << share;
    const DbRows rows = transaction.query(
        QStringLiteral("SELECT term FROM temp.xenon_sample_vocabulary "
                       "WHERE doc > ?1 * (SELECT count(*) FROM temp.xenon_sample_docsize)"),
        shared);
    LeftOutTokens common;
    for (const DbRow &row : rows) {
        const QString term = row.value(QStringLiteral("term")).toString();
        if (std::all_of(term.cbegin(), term.cend(), [](QChar c) { return c.unicode() < 0x80; }))
            common.tokens.insert(term);
    }
    transaction.execute(QStringLiteral("DROP TABLE temp.xenon_sample_vocabulary"));
    transaction.execute(QStringLiteral("DROP TABLE temp.xenon_sample"));
    return common;
}

QStringList createStatements(const QString &trigrams, const QString &words)
{
    const QString indexed = QStringLiteral("(SELECT built_to FROM xenon_search_state WHERE id = 1)");
    return {
        // detail=none: the trigrams without their positions. A third of the size of the full
        // detail; the search confirms every candidate anyway. The commonest trigrams are left out.
        QStringLiteral("CREATE VIRTUAL TABLE xenon_search USING fts5(title, body, content='xenon_data', "
                       "content_rowid='id', tokenize='%1', detail=none)")
            .arg(trigrams),
        // The bodies' words: runs of ASCII letters, digits and any other than ASCII characters,
        // their ASCII letters folded and nothing else, so that a body holding a word that begins
        // with a query of ASCII letters and digits holds that query as LIKE finds it. The
        // commonest words and the numbers are left out; nothing reads the words' counts.
        QStringLiteral("CREATE VIRTUAL TABLE xenon_words USING fts5(body, content='', tokenize='%1', detail=none, "
                       "columnsize=0)")
            .arg(words),
        // The words of the titles and bodies as the reader reads them (search_terms(): no markup,
        // the commonest words left out), stemmed, with their places: what ranks the results,
        // finds a query's words in any order and their phrases. Its answers are not the search's
        // own: it only orders and adds.
        QStringLiteral("CREATE VIRTUAL TABLE xenon_terms USING fts5(title, body, content='', "
                       "tokenize='porter unicode61 remove_diacritics 2', detail=full)"),
        // The words of the index's entries (titles and synonyms), small enough to be made whole at
        // once: which entries name a query's words, without reading every entry.
        QStringLiteral("CREATE VIRTUAL TABLE xenon_names USING fts5(title, content='xenon_index', content_rowid='id', "
                       "tokenize='unicode61 remove_diacritics 2', columnsize=0)"),
        QStringLiteral("INSERT INTO xenon_names (xenon_names) VALUES ('rebuild')"),
        QStringLiteral("CREATE TRIGGER xenon_names_ai AFTER INSERT ON xenon_index BEGIN "
                       "INSERT INTO xenon_names (rowid, title) VALUES (new.id, new.title); END"),
        QStringLiteral("CREATE TRIGGER xenon_names_ad AFTER DELETE ON xenon_index BEGIN "
                       "INSERT INTO xenon_names (xenon_names, rowid, title) VALUES ('delete', old.id, old.title); END"),
        QStringLiteral("CREATE TRIGGER xenon_names_au AFTER UPDATE ON xenon_index BEGIN "
                       "INSERT INTO xenon_names (xenon_names, rowid, title) VALUES ('delete', old.id, old.title); "
                       "INSERT INTO xenon_names (rowid, title) VALUES (new.id, new.title); END"),
        // The titles by topic, read without the topics' bodies: a search names thousands of them.
        QStringLiteral("CREATE INDEX xenon_search_titles ON xenon_data (id, title)"),
        // The tokenizers' arguments again, for the queries to leave out what the index does.
        QStringLiteral(
            "CREATE TABLE xenon_search_state (id INTEGER PRIMARY KEY CHECK (id = 1), "
            "built_to INTEGER NOT NULL, version INTEGER NOT NULL, trigrams TEXT NOT NULL, words TEXT NOT NULL)"),
        QStringLiteral(
            "INSERT INTO xenon_search_state (id, built_to, version, trigrams, words) VALUES (1, 0, %1, '%2', '%3')")
            .arg(QString::number(SearchIndex::version), trigrams, words),
        QStringLiteral("CREATE TRIGGER xenon_search_ai AFTER INSERT ON xenon_data WHEN new.id <= %1 BEGIN "
                       "INSERT INTO xenon_search (rowid, title, body) VALUES (new.id, new.title, new.body); "
                       "INSERT INTO xenon_words (rowid, body) VALUES (new.id, %2); "
                       "INSERT INTO xenon_terms (rowid, title, body) VALUES (new.id, search_terms(new.title), "
                       "search_terms(new.body)); END")
            .arg(indexed, likeText(QStringLiteral("new"))),
        QStringLiteral("CREATE TRIGGER xenon_search_ad AFTER DELETE ON xenon_data WHEN old.id <= %1 BEGIN "
                       "INSERT INTO xenon_search (xenon_search, rowid, title, body) "
                       "VALUES ('delete', old.id, old.title, old.body); "
                       "INSERT INTO xenon_words (xenon_words, rowid, body) VALUES ('delete', old.id, %2); "
                       "INSERT INTO xenon_terms (xenon_terms, rowid, title, body) VALUES ('delete', old.id, "
                       "search_terms(old.title), search_terms(old.body)); END")
            .arg(indexed, likeText(QStringLiteral("old"))),
        QStringLiteral(
            "CREATE TRIGGER xenon_search_au AFTER UPDATE ON xenon_data BEGIN "
            "INSERT INTO xenon_search (xenon_search, rowid, title, body) "
            "SELECT 'delete', old.id, old.title, old.body WHERE old.id <= %1; "
            "INSERT INTO xenon_words (xenon_words, rowid, body) SELECT 'delete', old.id, %2 WHERE old.id <= %1; "
            "INSERT INTO xenon_terms (xenon_terms, rowid, title, body) "
            "SELECT 'delete', old.id, search_terms(old.title), search_terms(old.body) WHERE old.id <= %1; "
            "INSERT INTO xenon_search (rowid, title, body) "
            "SELECT new.id, new.title, new.body WHERE new.id <= %1; "
            "INSERT INTO xenon_words (rowid, body) SELECT new.id, %3 WHERE new.id <= %1; "
            "INSERT INTO xenon_terms (rowid, title, body) "
            "SELECT new.id, search_terms(new.title), search_terms(new.body) WHERE new.id <= %1; END")
            .arg(indexed, likeText(QStringLiteral("old")), likeText(QStringLiteral("new"))),
    };
}

} // namespace

SearchIndex::SearchIndex(std::shared_ptr<LocalDb> db, int batchRows) : m_db(std::move(db)), m_batchRows(batchRows) {}

bool SearchIndex::serves(const QString &query)
{
    int run = 0;
    for (const QChar c : query) {
        run = (c == QLatin1Char('%') || c == QLatin1Char('_')) ? 0 : run + 1;
        if (run >= 3)
            return true;
    }
    return false;
}

namespace {

bool asciiLetterOrDigit(uint c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

struct RequiredWord {
    qsizetype at;
    qsizetype end;
    QString term; // the word index's query for it
};

// The words of a plain query that every body holding it holds as words of the word index (see
// wordCandidates()), where they lie in the query.
QList<RequiredWord> requiredWords(const QString &query, const LeftOutTokens &leftOut)
{
    const bool plain = std::all_of(query.cbegin(), query.cend(), [](QChar c) {
        return c.unicode() >= 1 && c.unicode() <= 127 && c != QLatin1Char('%') && c != QLatin1Char('_');
    });
    if (!plain)
        return {};
    // The word index's tokens are the runs of ASCII letters, digits and other than ASCII
    // characters; every other ASCII character separates them and matches only itself under LIKE.
    // A query's word that a separator of the query precedes therefore begins a token of every
    // matching body, and one that separators enclose is a whole token (the word before the first
    // separator may end a longer token: it says nothing).
    QList<RequiredWord> words;
    QStringList terms;
    for (qsizetype at = 0; at < query.size();) {
        if (!asciiLetterOrDigit(query.at(at).unicode())) {
            ++at;
            continue;
        }
        qsizetype end = at;
        while (end < query.size() && asciiLetterOrDigit(query.at(end).unicode()))
            ++end;
        const QString word = query.mid(at, end - at).toLower();
        const bool whole = end < query.size();
        const bool number = std::all_of(word.cbegin(), word.cend(), [](QChar c) { return c.isDigit(); });
        // A word the index may not hold: left out, or (for a beginning) a beginning of one.
        bool leftOutOfBodies = leftOut.numbers && number;
        if (whole)
            leftOutOfBodies = leftOutOfBodies || leftOut.holds(word);
        else
            leftOutOfBodies = leftOutOfBodies ||
                              std::any_of(leftOut.tokens.cbegin(), leftOut.tokens.cend(),
                                          [&](const QString &token) { return token.startsWith(word); });
        if (at > 0 && !leftOutOfBodies) {
            const QString term = QLatin1Char('"') + word + (whole ? QStringLiteral("\"") : QStringLiteral("\"*"));
            if (!terms.contains(term)) {
                terms << term;
                words.append({at, end, term});
            } else {
                words.append({at, end, QString()}); // required already; its place still counts
            }
        }
        at = end;
    }
    return words;
}

} // namespace

QString SearchIndex::candidates(const QString &query, bool besideWords, const LeftOut &leftOut)
{
    // By code point, as the trigram tokenizer reads text; case is folded by the index itself.
    const QList<uint> points = query.toUcs4();
    // Where the words wordCandidates() requires lie (ASCII only: one code point a character).
    QList<bool> inWord(points.size(), false);
    if (besideWords)
        for (const RequiredWord &word : requiredWords(query, leftOut.words))
            for (qsizetype i = word.at; i < word.end; ++i)
                inWord[i] = true;
    QStringList trigrams;
    QList<uint> run;
    auto wildcard = [](uint c) { return c == '%' || c == '_'; };
    for (qsizetype i = 0; i <= points.size(); ++i) {
        if (i < points.size() && !wildcard(points.at(i))) {
            run << points.at(i);
            continue;
        }
        const qsizetype runStart = i - run.size();
        for (qsizetype at = 0; at + 3 <= run.size(); ++at) {
            if (inWord.at(runStart + at) && inWord.at(runStart + at + 1) && inWord.at(runStart + at + 2))
                continue; // all three inside one required word (two words have a separator between)
            const QString trigram = QString::fromUcs4(reinterpret_cast<const char32_t *>(run.constData() + at), 3);
            const bool ascii = std::all_of(trigram.cbegin(), trigram.cend(), [](QChar c) { return c.unicode() < 0x80; });
            if (ascii && (leftOut.trigrams.holds(trigram.toLower()) ||
                          (leftOut.trigrams.numbers &&
                           std::all_of(trigram.cbegin(), trigram.cend(), [](QChar c) { return c.isDigit(); }))))
                continue; // not in the index: every topic may hold it
            const QString quoted = QLatin1Char('"') +
                                   QString(trigram).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                                   QLatin1Char('"');
            if (!trigrams.contains(quoted))
                trigrams << quoted;
        }
        run.clear();
    }
    return trigrams.join(QStringLiteral(" AND "));
}

QString SearchIndex::sureMatches(const QString &query)
{
    const bool word = !query.isEmpty() && std::all_of(query.cbegin(), query.cend(),
                                                      [](QChar c) { return asciiLetterOrDigit(c.unicode()); });
    return word ? QLatin1Char('"') + query.toLower() + QStringLiteral("\"*") : QString();
}

QString SearchIndex::wordCandidates(const QString &query, const LeftOutTokens &leftOut)
{
    QStringList terms;
    for (const RequiredWord &word : requiredWords(query, leftOut))
        if (!word.term.isEmpty())
            terms << word.term;
    return terms.join(QStringLiteral(" AND "));
}

QCoro::Task<> SearchIndex::prepare()
{
    if (m_preparing)
        co_return;
    auto self = shared_from_this(); // the index stays while it is built, even if let go
    auto db = m_db;
    self->m_preparing = true;
    self->m_ready = false;
    QElapsedTimer clock;
    clock.start();
    try {
        // The index there, if any, and how far it got.
        std::optional<qint64> builtTo;
        auto leftOut = std::make_shared<LeftOut>();
        const DbRows present = co_await db->rawQuery(QStringLiteral(
            "SELECT count(*) AS tables FROM sqlite_master WHERE type IN ('table', 'index') AND name IN ('xenon_search', "
            "'xenon_words', 'xenon_terms', 'xenon_names', 'xenon_search_titles', 'xenon_search_state')"));
        if (present.first().value(QStringLiteral("tables")).toInt() == 6) {
            // The version first: the state of an older version may lack the columns read next.
            const DbRows made = co_await db->rawQuery(
                QStringLiteral("SELECT version FROM xenon_search_state WHERE id = 1"));
            if (!made.isEmpty() && made.first().value(QStringLiteral("version")).toLongLong() == version) {
                const DbRows state = co_await db->rawQuery(
                    QStringLiteral("SELECT built_to, trigrams, words FROM xenon_search_state WHERE id = 1"));
                builtTo = state.first().value(QStringLiteral("built_to")).toLongLong();
                leftOut->trigrams = leftOutTokensOf(state.first().value(QStringLiteral("trigrams")).toString());
                leftOut->words = leftOutTokensOf(state.first().value(QStringLiteral("words")).toString());
            }
        }
        // In step: as many indexed documents as topics it should hold.
        if (builtTo) {
            QVariantList bound;
            bound << *builtTo;
            const DbRows counts = co_await db->rawQuery(
                QStringLiteral("SELECT (SELECT count(*) FROM xenon_data WHERE id <= ?1) AS topics, "
                               "(SELECT count(*) FROM xenon_search_docsize) AS indexed, "
                               "(SELECT count(*) FROM xenon_terms_docsize) AS termed"),
                bound);
            const DbRow &row = counts.first();
            const qint64 topics = row.value(QStringLiteral("topics")).toLongLong();
            // The word and name indexes keep no counts; the triggers change them with these.
            if (topics != row.value(QStringLiteral("indexed")).toLongLong() ||
                topics != row.value(QStringLiteral("termed")).toLongLong()) {
                logWarning(QStringLiteral("The search index is not in step with the topics: it is made anew"));
                builtTo.reset();
            }
        }
        if (!builtTo) {
            // Named, then moved in: g++ 12 frees a closure made in the awaited call itself
            // while the coroutine it was handed to still holds it.
            std::function<bool(DbTransaction &)> create = [leftOut](DbTransaction &transaction) {
                for (const QString &statement : dropStatements())
                    transaction.execute(statement);
                // A trigram that half of the topics hold narrows a search down little, and a query
                // holds rarer ones. A word only when nearly every topic holds it (the markup's
                // words): the more topics hold a word, the more it spares as a sure match.
                leftOut->trigrams = commonTokens(transaction, QStringLiteral("trigram"), QStringLiteral("title, body"),
                                                 sampledTopics, 0.8);
                leftOut->words = commonTokens(transaction, QStringLiteral("ascii"),
                                              QStringLiteral("NULL, %1").arg(likeText(QStringLiteral("xenon_data"))),
                                              sampledTopics, 0.9);
                leftOut->words.numbers = true;
                for (const QString &statement :
                     createStatements(sparseTokenizeArgument(QStringLiteral("trigram"), leftOut->trigrams),
                                      sparseTokenizeArgument(QStringLiteral("ascii"), leftOut->words)))
                    transaction.execute(statement);
                return true;
            };
            co_await db->transaction(QStringLiteral("createSearchIndex"), std::move(create));
            builtTo = 0;
        }
        const bool building = *builtTo != wholeIndex;
        // A batch at a time, each in a transaction of its own.
        while (*builtTo != wholeIndex) {
            auto next = std::make_shared<qint64>(*builtTo);
            const int batch = self->m_batchRows;
            std::function<bool(DbTransaction &)> build = [next, batch](DbTransaction &transaction) {
                QVariantList after;
                after << *next << batch;
                const DbRows last = transaction.query(
                    QStringLiteral(
                        "SELECT max(id) AS last FROM (SELECT id FROM xenon_data WHERE id > ?1 ORDER BY id LIMIT ?2)"),
                    after);
                const QVariant lastId = last.value(0).value(QStringLiteral("last"));
                if (lastId.isNull() || !lastId.isValid()) {
                    *next = wholeIndex;
                } else {
                    QVariantList range;
                    range << *next << lastId.toLongLong();
                    transaction.execute(
                        QStringLiteral("INSERT INTO xenon_search (rowid, title, body) "
                                       "SELECT id, title, body FROM xenon_data WHERE id > ?1 AND id <= ?2"),
                        range);
                    transaction.execute(
                        QStringLiteral("INSERT INTO xenon_words (rowid, body) SELECT id, %1 FROM xenon_data "
                                       "WHERE id > ?1 AND id <= ?2")
                            .arg(likeText(QStringLiteral("xenon_data"))),
                        range);
                    transaction.execute(QStringLiteral("INSERT INTO xenon_terms (rowid, title, body) SELECT id, "
                                                       "search_terms(title), search_terms(body) FROM xenon_data "
                                                       "WHERE id > ?1 AND id <= ?2"),
                                        range);
                    *next = lastId.toLongLong();
                }
                QVariantList state;
                state << *next;
                transaction.execute(QStringLiteral("UPDATE xenon_search_state SET built_to = ?1 WHERE id = 1"), state);
                return true;
            };
            co_await db->transaction(QStringLiteral("buildSearchIndex"), std::move(build));
            builtTo = *next;
        }
        self->m_leftOut = *leftOut;
        self->m_ready = true;
        logInfo(QStringLiteral("The search index is ready (%1 ms)").arg(clock.elapsed()));
        if (building)
            co_await mergeSegments(db);
    } catch (...) {
        logError(QStringLiteral("The search index could not be made; searches scan the topics"),
                 std::current_exception());
    }
    self->m_preparing = false;
}

QCoro::Task<> SearchIndex::mergeSegments(std::shared_ptr<LocalDb> db)
{
    // Built a batch at a time, each index is a pile of segments that repeat the words their
    // batches share (a twentieth of its size): merged into one as FTS5's 'optimize' would, a
    // step of 500 pages at a time, so that searches go on in between. A step that changes fewer
    // than two rows had nothing left to merge. Only the size depends on it.
    try {
        for (const QString &table : {QStringLiteral("xenon_search"), QStringLiteral("xenon_words"),
                                     QStringLiteral("xenon_terms"), QStringLiteral("xenon_names")}) {
            for (auto merged = std::make_shared<bool>(true); *merged;) {
                std::function<bool(DbTransaction &)> step = [table, merged](DbTransaction &transaction) {
                    const qint64 before = transaction.query(QStringLiteral("SELECT total_changes() AS n"))
                                              .first()
                                              .value(QStringLiteral("n"))
                                              .toLongLong();
                    transaction.execute(QStringLiteral("INSERT INTO %1 (%1, rank) VALUES ('merge', -500)").arg(table));
                    const qint64 after = transaction.query(QStringLiteral("SELECT total_changes() AS n"))
                                             .first()
                                             .value(QStringLiteral("n"))
                                             .toLongLong();
                    *merged = after - before >= 2;
                    return true;
                };
                co_await db->transaction(QStringLiteral("mergeSearchIndex"), std::move(step));
            }
        }
    } catch (...) {
        logWarning(QStringLiteral("The search index could not be merged; it stays as it was built"));
    }
}

const Provider<SearchIndex> searchIndexProvider{
    QStringLiteral("searchIndexProvider"),
    [](Ref &ref) { return std::make_shared<SearchIndex>(ref.watch(localDbProvider)); },
};

} // namespace qly
