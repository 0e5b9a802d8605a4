// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

// The search index leaves out the tokens that nearly every topic holds: what it leaves out, and
// that the searches stay exact without them.

#include "app/features/search_list/search_list_service.h"
#include "app/shared/services/reader_text.h"
#include "app/shared/services/search_index.h"
#include "app/shared/services/sparse_tokenizer.h"
#include "app/utils/exception.h"
#include "support/content_fixture.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace qly;

namespace {

QString hex(const QString &token)
{
    return QString::fromLatin1(token.toUtf8().toHex());
}

// The tokens an index of `tokenize` holds for `text`.
QSet<QString> indexedTokens(LocalDb &db, const QString &tokenize, const QString &text)
{
    test::await(db.rawQuery("DROP TABLE IF EXISTS temp.probe_vocabulary"));
    test::await(db.rawQuery("DROP TABLE IF EXISTS temp.probe"));
    test::await(db.rawQuery(
        QStringLiteral("CREATE VIRTUAL TABLE temp.probe USING fts5(x, content='', tokenize='%1', detail=none)")
            .arg(tokenize)));
    test::await(db.rawQuery("INSERT INTO temp.probe (rowid, x) VALUES (1, ?1)", QVariantList{text}));
    test::await(db.rawQuery("CREATE VIRTUAL TABLE temp.probe_vocabulary USING fts5vocab(temp, probe, row)"));
    QSet<QString> tokens;
    for (const DbRow &row : test::await(db.rawQuery("SELECT term FROM temp.probe_vocabulary")))
        tokens.insert(row.value("term").toString());
    return tokens;
}

QList<qint64> scanned(LocalDb &db, const QString &query)
{
    QVariantList values;
    values << query << "%" + query + "%";
    QList<qint64> ids;
    for (const DbRow &row :
         test::await(db.rawQuery("SELECT id FROM xenon_data WHERE title LIKE ?1 OR body LIKE ?2 ORDER BY id", values)))
        ids << row.value("id").toLongLong();
    return ids;
}

QList<qint64> searched(SearchService &search, const QString &query)
{
    QList<qint64> ids;
    for (const RawTopic &topic : test::await(search.search(query)))
        ids << topic.id();
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

// A token is left out only where it was read from ASCII text: LIKE matches other characters
// exactly, so a topic found by a query of them must still be found by the index.
TEST(SparseTokenizer, LeavesOutTheNamedTokensOnlyWhereTheyWereReadFromAsciiText)
{
    test::ShippedContent shipped;
    const QString trigrams = "sparse trigram " + hex("abc") + " " + hex("kbc");
    const QString words = "sparse ascii numbers " + hex("the");
    const struct {
        QString tokenize;
        QString text;
        QSet<QString> expected;
    } cases[] = {
        {trigrams, "xabcy", {"xab", "bcy"}},
        {trigrams, "XABCY", {"xab", "bcy"}},             // folded first, then left out
        {trigrams, "x\u212Abcy", {"xkb", "kbc", "bcy"}}, // the Kelvin sign folds to k: kept
        {trigrams, "kbc abc", {"bc ", "c a", " ab"}},
        {words, "The 12 b12 1.5 theme 3rd", {"b12", "theme", "3rd"}}, // the word, and the numbers
        {words, "th\u00e9 the\u00e9", {"th\u00e9", "the\u00e9"}},     // words that run on into other characters
        {"sparse ascii", "a 12 the", {"a", "12", "the"}},             // nothing named, nothing left out
    };
    for (const auto &c : cases)
        EXPECT_EQ(indexedTokens(*shipped.db, c.tokenize, c.text), c.expected)
            << c.tokenize.toStdString() << " / " << c.text.toStdString();

    // A list that cannot be read fails the table, with FTS5's error.
    for (const QString &bad : {QStringLiteral("sparse trigram zz"), QStringLiteral("sparse trigram abc"),
                               QStringLiteral("sparse nosuchtokenizer"), QStringLiteral("sparse")})
        EXPECT_THROW(test::await(shipped.db->rawQuery(
                         QStringLiteral("CREATE VIRTUAL TABLE temp.bad USING fts5(x, tokenize='%1')").arg(bad))),
                     AppException)
            << bad.toStdString();

    // The list written for a table reads back as the same set.
    LeftOutTokens leftOut;
    leftOut.tokens = {"the", "a\"b", " <p"};
    leftOut.numbers = true;
    const QString argument = sparseTokenizeArgument("trigram", leftOut);
    EXPECT_EQ(leftOutTokensOf(argument), leftOut) << argument.toStdString();
    EXPECT_EQ(argument, sparseTokenizeArgument("trigram", leftOut)) << "one set, one definition";
    EXPECT_EQ(leftOutTokensOf("ascii"), LeftOutTokens()) << "not a sparse list";
}

// The candidates' queries never ask the index for what it left out.
TEST(SparseTokenizer, QueriesAskOnlyForWhatTheIndexHolds)
{
    SearchIndex::LeftOut leftOut;
    leftOut.trigrams.tokens = {"blo", "ves", "<p>"};
    leftOut.words.tokens = {"vessel", "kind"};
    leftOut.words.numbers = true;
    const std::vector<std::pair<QString, QString>> candidates{
        {"blood", R"("loo" AND "ood")"},
        {"BLOOD", R"("LOO" AND "OOD")"}, // case folded before it is looked up
        {"<p>", ""},                     // nothing left to ask
        {"bl\u00f6", "\"bl\u00f6\""},    // not ASCII: the index holds it
    };
    for (const auto &[query, expected] : candidates)
        EXPECT_EQ(SearchIndex::candidates(query, false, leftOut), expected) << query.toStdString();
    // Beside the word index, the trigrams inside a word it is not asked for are asked instead.
    EXPECT_EQ(SearchIndex::candidates("a vessel", true, leftOut), R"("a v" AND " ve" AND "ess" AND "sse" AND "sel")")
        << "vessel is left out of the words, so its trigrams are asked";

    const std::vector<std::pair<QString, QString>> words{
        {"blood vessel wall", "\"wall\"*"}, // vessel: left out
        {"a kin", ""},                      // the beginning of a word left out
        {"a kind of", "\"of\"*"},
        {"per 100 g", "\"g\"*"}, // a number
        {"x 10", ""},            // the beginning of a number
        {"x b12 y", "\"b12\" AND \"y\"*"},
    };
    for (const auto &[query, expected] : words)
        EXPECT_EQ(SearchIndex::wordCandidates(query, leftOut.words), expected) << query.toStdString();
}

// On the shipped content: what the index left out, that a second start reads it back as it was
// made, and that the queries made of it find exactly what the scan finds.
TEST(SparseTokenizer, TheShippedIndexLeavesOutTheMarkupAndStaysExactOverASecondStart)
{
    test::ShippedContent shipped;
    auto first = std::make_shared<SearchIndex>(shipped.db, 400);
    test::await(first->prepare(), 60000);
    ASSERT_TRUE(first->ready());
    const SearchIndex::LeftOut leftOut = first->leftOut();
    EXPECT_TRUE(leftOut.trigrams.holds("<p>")) << "every topic's markup";
    EXPECT_TRUE(leftOut.words.holds("href"));
    EXPECT_TRUE(leftOut.words.numbers);
    EXPECT_FALSE(leftOut.trigrams.holds("blo")) << "a word's trigram that few topics hold";
    EXPECT_FALSE(leftOut.words.holds("blood"));

    auto second = std::make_shared<SearchIndex>(shipped.db, 400);
    test::await(second->prepare(), 60000);
    ASSERT_TRUE(second->ready());
    EXPECT_EQ(second->leftOut().trigrams, leftOut.trigrams) << "read back, not made anew";
    EXPECT_EQ(second->leftOut().words, leftOut.words);

    auto search = std::make_shared<LocalDbSearchServiceImpl>(shipped.db, second);
    const QStringList queries{
        "<p>",    // every trigram left out, plain: the word index alone
        "class%", // every trigram left out, not plain: scanned
        "href",   // a word left out, sure of nothing
        "kind",         "Kinds of", "x kind", "a kind of", "of the",
        "per 100 g", // numbers left out of the words
        " 100 ",        "b12",      "3.0",    "ref1",
        "blood vessel", // what few topics hold, beside what every topic holds
        "the blood",    "</a>.",
    };
    for (const QString &query : queries)
        EXPECT_EQ(searched(*search, query), scanned(*shipped.db, query)) << "query: " << query.toStdString();
    EXPECT_TRUE(second->ready()) << "no search failed through the index";
}

// The ranking's word index holds no numbers (a food's table holds hundreds of them); a query of
// numbers still lists every topic the search finds.
TEST(SparseTokenizer, TheRankingIndexHoldsNoNumbersYetQueriesOfThemListWhatTheSearchFinds)
{
    const std::vector<std::pair<std::string, std::string>> terms{
        {"<td>Fat</td><td>100.01</td> g per 100 g", "Fat g per g"},
        {"vitamin B12 and omega-3", "vitamin B12 omega"},
        {"1913 2 3rd", "3rd"},
        {"caf\xc3\xa9 \xc2\xbd", "caf\xc3\xa9 \xc2\xbd"}, // not ASCII digits
    };
    for (const auto &[html, expected] : terms)
        EXPECT_EQ(searchTerms(html), expected) << html;

    test::ShippedContent shipped;
    auto index = std::make_shared<SearchIndex>(shipped.db, 400);
    test::await(index->prepare(), 60000);
    ASSERT_TRUE(index->ready());
    LocalDbSearchServiceImpl search(shipped.db, index);
    for (const QString &query :
         {QStringLiteral("100"), QStringLiteral("1913 dictionary"), QStringLiteral("vitamin b12")}) {
        const SearchFindings found = test::await(search.find(query));
        QList<qint64> listed;
        for (const RawTopic &topic : found.topics.mid(0, found.details.phraseResults))
            listed << topic.id();
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, scanned(*shipped.db, query)) << "query: " << query.toStdString();
        EXPECT_FALSE(listed.isEmpty()) << query.toStdString();
    }
}
