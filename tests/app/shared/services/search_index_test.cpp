// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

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

// The topics the plain scan finds: the condition every search is held to.
QList<qint64> scanned(LocalDb &db, const QString &query)
{
    QVariantList values;
    values << query << "%" + query + "%";
    const DbRows rows = test::await(
        db.rawQuery("SELECT id FROM xenon_data WHERE title LIKE ?1 OR body LIKE ?2 ORDER BY id", values));
    QList<qint64> ids;
    for (const DbRow &row : rows)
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

// The shipped content with its search index built.
struct IndexedContent {
    IndexedContent()
    {
        index = std::make_shared<SearchIndex>(shipped.db, 400);
        test::await(index->prepare(), 60000);
        search = std::make_shared<LocalDbSearchServiceImpl>(shipped.db, index);
    }
    void expectSameAsScan(const QStringList &queries)
    {
        ASSERT_TRUE(index->ready());
        for (const QString &query : queries)
            EXPECT_EQ(searched(*search, query), scanned(*shipped.db, query)) << "query: " << query.toStdString();
        EXPECT_TRUE(index->ready()) << "no search failed through the index";
    }
    test::ShippedContent shipped;
    std::shared_ptr<SearchIndex> index;
    std::shared_ptr<LocalDbSearchServiceImpl> search;
};

} // namespace

TEST(SearchIndex, ServesQueriesWithThreeCharactersInARowThatAreNotWildcards)
{
    const std::vector<std::pair<QString, bool>> cases{
        {"blood", true}, {"iro", true},    {"ir", false},   {"a", false},    {"", false},
        {"%%%", false},  {"a_b_c", false}, {"a%bc", false}, {"a%bcd", true}, {"µgé", true},
    };
    for (const auto &[query, serves] : cases)
        EXPECT_EQ(SearchIndex::serves(query), serves) << query.toStdString();

    // The candidates' query: each trigram of the runs between wildcards, once, quoted.
    const std::vector<std::pair<QString, QString>> candidates{
        {"blood", R"("blo" AND "loo" AND "ood")"},
        {"b_ood", R"("ood")"},
        {"a%bcd", R"("bcd")"},
        {"oo oo", R"("oo " AND "o o" AND " oo")"},
        {R"(ab"c)", R"("ab""" AND "b""c")"},
        {"ab", ""},
        {"µg😀x", R"("µg😀" AND "g😀x")"},
    };
    for (const auto &[query, expected] : candidates)
        EXPECT_EQ(SearchIndex::candidates(query), expected) << query.toStdString();
    // Beside the word index: the trigrams inside a word it requires are left to it, none other.
    const std::vector<std::pair<QString, QString>> beside{
        {"blood vessel", R"("blo" AND "loo" AND "ood" AND "od " AND "d v" AND " ve")"},
        {"x ab cd", R"("x a" AND " ab" AND "ab " AND "b c" AND " cd")"},
        {"blood", R"("blo" AND "loo" AND "ood")"},
        {"a_vessel", R"("ves" AND "ess" AND "sse" AND "sel")"},
    };
    for (const auto &[query, expected] : beside)
        EXPECT_EQ(SearchIndex::candidates(query, true), expected) << query.toStdString();

    // The word index answers only a query of ASCII letters and digits, as the words that begin
    // with it.
    const std::vector<std::pair<QString, QString>> words{
        {"blood", R"("blood"*)"},
        {"BlOoD", R"("blood"*)"},
        {"b12", R"("b12"*)"},
        {"blood vessel", ""},
        {"naïve", ""},
        {"a_b", ""},
        {"10%", ""},
        {"it's", ""},
        {"x\"*", ""},
        {"", ""},
    };
    for (const auto &[query, expected] : words)
        EXPECT_EQ(SearchIndex::sureMatches(query), expected) << query.toStdString();
}

// Through the index or by scanning, a search finds the same topics: the index only names the
// candidates and every candidate is held to the scan's own condition.
TEST(SearchIndex, FindsExactlyWhatTheScanFindsOnTheShippedContent)
{
    IndexedContent c;
    const DbRows indexed = test::await(c.shipped.db->rawQuery(
        "SELECT (SELECT count(*) FROM xenon_search_docsize) AS indexed, (SELECT count(*) FROM xenon_data) AS topics"));
    EXPECT_EQ(indexed.first().value("indexed"), indexed.first().value("topics")) << "every topic is indexed";
    ASSERT_GT(scanned(*c.shipped.db, "blood").size(), 100);
    c.expectSameAsScan({
        "blood",             // common
        "hyaluronidase",     // rare
        "BlOoD VeSsEl",      // mixed case, and a phrase
        "Indian Gooseberry", // a whole title
        "µg",                // not ASCII, two characters: scanned
        "Ämla",              // not ASCII: SQLite's LIKE folds only ASCII letters
        "naïve",             // found nowhere
        "10%",               // the query's own wildcards keep their meaning
        "b_ood",
        "%lood",
        "100_g",
        "'s ", // quotes
        "\"",
        "say \"no",
        "a", // one and two characters
        "ir",
        "</b> ", // across a tag boundary: the stored markup is searched as it is
        "name:</b>",
        "lood",   // one word, found only inside longer ones
        "VESSEL", // one word, at the start of others
        "span",   // the markup's own words
        "nbsp",
        "39",
    });
}

// A content update that adds, rewrites and deletes topics keeps the index exact; an update may
// not write the index's storage itself.
TEST(SearchIndex, StaysExactThroughAContentUpdate)
{
    IndexedContent c;
    const QList<qint64> enzymes = scanned(*c.shipped.db, "hyaluronidase");
    ASSERT_FALSE(enzymes.isEmpty());
    test::await(c.shipped.db->runUpdate(
        {"INSERT INTO xenon_data (id, title, body) VALUES (990001, 'Zanthoxylum', '<p>Prickly ash bark, "
         "zanthoxylumine.</p>')",
         "UPDATE xenon_data SET body = body || '<p>quercetinoid</p>' WHERE id = " + QString::number(enzymes.first()),
         "DELETE FROM xenon_data WHERE id = " + QString::number(enzymes.last()),
         "UPDATE xenon_data SET title = 'Blood, renamed' WHERE title = 'Blood'",
         // A word only inside a longer one, and words after a NUL, which LIKE never reads.
         "INSERT INTO xenon_data (id, title, body) VALUES (990002, 'Rue', '<p>superzanthoxylumish</p>' || char(0) || "
         "'<p>zyxwrutinol</p>')",
         "UPDATE xenon_data SET body = body || char(0) || 'quercetinoid' WHERE id = " + QString::number(enzymes.at(1)),
         // A title that is the word, over a body without it.
         "INSERT INTO xenon_data (id, title, body) VALUES (990003, 'Qwertyuiopa', '<p>nothing here</p>')"},
        "after-test-update", {}));
    c.expectSameAsScan({"zanthoxylum", "quercetinoid", "hyaluronidase", "blood", "Blood, renamed", "prickly ash",
                        "zyxwrutinol", "zanthoxylumish"});
    EXPECT_EQ(searched(*c.search, "zyxwrutinol"), QList<qint64>{}) << "nothing after a NUL is found";
    EXPECT_EQ(searched(*c.search, "zanthoxylumish"), QList<qint64>{990002});
    EXPECT_EQ(searched(*c.search, "QWERTYUIOPA"), QList<qint64>{990003});
    EXPECT_EQ(searched(*c.search, "zanthoxylumine"), QList<qint64>{990001});
    EXPECT_EQ(searched(*c.search, "quercetinoid"), QList<qint64>{enzymes.first()});

    const QList<qint64> before = searched(*c.search, "blood");
    EXPECT_THROW(test::await(c.shipped.db->runUpdate({"DELETE FROM xenon_search_data"}, "broken", {})), std::exception);
    EXPECT_THROW(test::await(c.shipped.db->runUpdate({"INSERT INTO xenon_search (xenon_search) VALUES ('delete-all')"},
                                                     "broken", {})),
                 std::exception);
    EXPECT_THROW(test::await(c.shipped.db->runUpdate({"INSERT INTO xenon_words (xenon_words) VALUES ('delete-all')"},
                                                     "broken", {})),
                 std::exception);
    EXPECT_THROW(test::await(c.shipped.db->runUpdate({"DELETE FROM xenon_words_data"}, "broken", {})), std::exception);
    EXPECT_EQ(searched(*c.search, "blood"), before) << "the index is as it was";
}

// An index that is missing, of another version or out of step with the topics is made anew;
// until it is whole, searches scan and find the same.
TEST(SearchIndex, AMissingOrStaleIndexIsMadeAnewAndSearchesScanMeanwhile)
{
    IndexedContent c;
    // Out of step: a topic went while its trigger was missing.
    test::await(c.shipped.db->rawQuery("DROP TRIGGER xenon_search_ad"));
    const QList<qint64> enzymes = scanned(*c.shipped.db, "hyaluronidase");
    test::await(c.shipped.db->rawQuery("DELETE FROM xenon_data WHERE id = ?", {enzymes.last()}));
    test::await(c.index->prepare(), 60000);
    c.expectSameAsScan({"hyaluronidase", "blood"});
    const DbRows triggers = test::await(c.shipped.db->rawQuery(
        "SELECT count(*) AS n FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'xenon_search_%'"));
    EXPECT_EQ(triggers.first().value("n").toInt(), 3) << "made anew with its triggers";

    // Of another version.
    test::await(c.shipped.db->rawQuery("UPDATE xenon_search_state SET version = version + 1"));
    auto fresh = std::make_shared<SearchIndex>(c.shipped.db, 2000);
    auto search = std::make_shared<LocalDbSearchServiceImpl>(c.shipped.db, fresh);
    QCoro::Task<> building = fresh->prepare();
    EXPECT_FALSE(fresh->ready());
    EXPECT_EQ(searched(*search, "blood"), scanned(*c.shipped.db, "blood")) << "scans while the index is built";
    test::await(std::move(building), 60000);
    ASSERT_TRUE(fresh->ready());
    const DbRows state = test::await(c.shipped.db->rawQuery("SELECT version FROM xenon_search_state"));
    EXPECT_EQ(state.first().value("version").toInt(), SearchIndex::version);
    EXPECT_EQ(searched(*search, "blood"), scanned(*c.shipped.db, "blood"));

    // Its word index or its titles missing.
    for (const char *drop : {"DROP TABLE xenon_words", "DROP INDEX xenon_search_titles"}) {
        test::await(c.shipped.db->rawQuery(drop));
        test::await(c.index->prepare(), 60000);
        c.expectSameAsScan({"blood", "hyaluronidase"});
        const DbRows parts = test::await(c.shipped.db->rawQuery(
            "SELECT count(*) AS n FROM sqlite_master WHERE name IN ('xenon_words', 'xenon_search_titles')"));
        EXPECT_EQ(parts.first().value("n").toInt(), 2) << drop;
    }

    // Missing altogether.
    test::await(c.shipped.db->rawQuery("DROP TABLE xenon_search"));
    test::await(c.shipped.db->rawQuery("DROP TABLE xenon_search_state"));
    test::await(c.index->prepare(), 60000);
    c.expectSameAsScan({"blood", "Indian Gooseberry"});
}

TEST(SearchIndex, HoldsTextAnswersAsLikeDoesForPlainQueries)
{
    test::ShippedContent shipped;
    const QString nul(QChar(0));
    // Text, needle: every pair is asked of holds_text() and of LIKE '%needle%' in one statement.
    const std::vector<std::pair<QString, QString>> cases{
        {"Blood vessels", "blood vessel"},
        {"BLOOD", "blood"},
        {"blood", "BLOOD"},
        {"bloo", "blood"},
        {"aaab", "aab"},
        {"abcabd", "abd"},
        {"xyz", "x"},
        {"xyz", "z"},
        {"xyz", "xyz"},
        {"", "a"},
        {"café au lait", "au"},
        {"CAFÉ", "caf"},
        {"Ärger", "rger"},
        {"iron" + nul + "zinc", "zinc"},
        {"a[b]c*d?e", "[b]c*d?"},
        {"it's", "'s"},
        {QString(5000, 'a') + "b", QString(300, 'a') + "b"},
        {QString(5000, 'a'), QString(300, 'a') + "b"},
        {"\t tab", "\t t"},
    };
    for (const auto &[text, needle] : cases) {
        const DbRows rows = test::await(shipped.db->rawQuery(
            "SELECT holds_text(?1, ?2) AS holds, ?1 LIKE '%' || ?2 || '%' AS likes", QVariantList() << text << needle));
        EXPECT_EQ(rows.value(0).value("holds").toInt(), rows.value(0).value("likes").toInt())
            << "text: " << text.left(40).toStdString() << " needle: " << needle.left(40).toStdString();
    }
    EXPECT_EQ(
        test::await(shipped.db->rawQuery("SELECT holds_text(NULL, 'a') IS NULL AS n")).value(0).value("n").toInt(), 1);
    EXPECT_ANY_THROW(test::await(shipped.db->rawQuery("SELECT holds_text('café', 'é')")))
        << "a needle LIKE would read differently is refused, not answered wrongly";
}

// Phrases are confirmed from the stored bodies, read a piece at a time up to the first match,
// after the word index has ruled out the topics that lack the phrase's words: every shape of a
// body around a phrase (markup, entities, punctuation, a word run on, a piece boundary, a NUL, a
// body that is not text) finds what the scan finds, through the index and without it.
TEST(SearchIndex, PhrasesFindWhatTheScanFindsWhateverSurroundsThem)
{
    test::ShippedContent shipped;
    const QString nul(QChar(0));
    const QString filler(4090, 'x');
    const QStringList bodies{
        "<p>a blood <b>vessel</b> wall</p>",
        "<p>a blood&nbsp;vessel wall</p>",
        "<p>the blood-vessel wall</p>",
        "<p>bloodvessel walls</p>",
        "<p>Blood Vessels and (vessel) walls</p>",
        "<p>xblood vesselx wall</p>",
        "<p>BLOOD VESSEL WALL</p>",
        "<p>blood vessel" + nul + " wall</p>",
        "<p>blood" + nul + "blood vessel wall</p>",
        filler + "blood vessel wall",               // across the first piece's end
        filler + filler + "xx blood vessel",        // at the very end of a long body
        QString(9000, 'y') + "blood vesse",         // cut short
        "<p>blood vessel\u00e9 wall caf\u00e9</p>", // a word that runs on into other than ASCII
    };
    for (qsizetype i = 0; i < bodies.size(); ++i)
        test::await(
            shipped.db->rawQuery("INSERT INTO xenon_data (id, parent, title, body) VALUES (?1, NULL, ?2, ?3)",
                                 QVariantList() << 900000 + i << QStringLiteral("Phrase %1").arg(i) << bodies.at(i)));
    // Bodies SQLite does not keep as text: a number, NULL, a blob.
    test::await(shipped.db->rawQuery("INSERT INTO xenon_data (id, parent, title, body) VALUES "
                                     "(900100, NULL, 'Number', 12345), (900101, NULL, 'Nothing', NULL), "
                                     "(900102, NULL, 'Bytes', CAST('blood vessel wall' AS BLOB))"));
    const QStringList queries{"blood vessel", "blood vessel wall", "d vessel w", "vessel wall", "blood-vessel",
                              "(vessel)",     "vessel ",           " vessel",    "lood vesse",  "blood&nbsp;vessel",
                              "<b>vessel",    "blood vessel ",     "2345",       "wall caf",    "xx blood vessel"};
    auto plainScan = std::make_shared<LocalDbSearchServiceImpl>(shipped.db, nullptr);
    for (const QString &query : queries)
        EXPECT_EQ(searched(*plainScan, query), scanned(*shipped.db, query)) << "scan, query: " << query.toStdString();
    auto index = std::make_shared<SearchIndex>(shipped.db, 400);
    test::await(index->prepare(), 60000);
    ASSERT_TRUE(index->ready());
    auto throughIndex = std::make_shared<LocalDbSearchServiceImpl>(shipped.db, index);
    for (const QString &query : queries)
        EXPECT_EQ(searched(*throughIndex, query), scanned(*shipped.db, query))
            << "index, query: " << query.toStdString();
    EXPECT_TRUE(index->ready()) << "no search failed through the index";
    EXPECT_GE(scanned(*shipped.db, "vessel wall").size(), 5) << "the cases hold the phrase in several shapes";
}

TEST(SearchIndex, WordCandidatesNameOnlyTheWordsAQueryPlaces)
{
    const std::vector<std::pair<QString, QString>> cases{
        {"blood", ""},                   // a word alone may lie inside a longer one
        {"blood vessel", "\"vessel\"*"}, // the last word begins one
        {"Blood Vessel Wall", "\"vessel\" AND \"wall\"*"},
        {"d vessel w", "\"vessel\" AND \"w\"*"},
        {"(vessel)", "\"vessel\""},
        {" x", "\"x\"*"},
        {"a-b a-b", "\"b\" AND \"a\" AND \"b\"*"}, // each once, a whole word apart from a beginning
        {"blood%vessel", ""},                      // wildcards: not plain
        {"caf\u00e9 au", ""},                      // not ASCII
        {"--", ""},
    };
    for (const auto &[query, words] : cases)
        EXPECT_EQ(SearchIndex::wordCandidates(query), words) << "query: " << query.toStdString();
}

// What the index leaves out: the tokens that nearly every topic holds, and the numbers.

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
