// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/features/search_list/search_list.h"
#include "app/features/search_list/search_list_controller.h"
#include "app/features/search_list/search_list_service.h"
#include "app/shared/services/reader_text.h"
#include "app/shared/services/search_index.h"
#include "app/shared/views/textfield.h"
#include "support/content_fixture.h"

#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

using namespace qly;
using namespace std::chrono_literals;

namespace {

QStringList titles(const QList<RawTopic> &topics)
{
    QStringList shown;
    for (const RawTopic &topic : topics)
        shown << topic.title();
    return shown;
}

QSet<QString> asSet(const QStringList &list)
{
    return QSet<QString>(list.begin(), list.end());
}

QStringList rowTexts(const QAbstractItemModel *model)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, 0).data().toString();
    return texts;
}

// The marked pieces of a snippet.
QStringList marked(const SearchSnippet &snippet)
{
    QStringList pieces;
    for (const auto &[start, length] : snippet.marks)
        pieces << snippet.text.mid(start, length);
    return pieces;
}

// A content database with its search index built, and the search list's service over it.
struct Indexed {
    explicit Indexed(const QByteArray &rows) : fixture(rows)
    {
        index = std::make_shared<SearchIndex>(fixture.db);
        test::await(index->prepare(), 60000);
        service = std::make_shared<LocalDbSearchServiceImpl>(fixture.db, index);
    }
    SearchFindings find(const QString &query) { return test::await(service->find(query)); }
    test::ContentFixture fixture;
    std::shared_ptr<SearchIndex> index;
    std::shared_ptr<LocalDbSearchServiceImpl> service;
};

// The shipped content with its search index built.
struct ShippedIndexed {
    ShippedIndexed()
    {
        index = std::make_shared<SearchIndex>(shipped.db, 400);
        test::await(index->prepare(), 60000);
        service = std::make_shared<LocalDbSearchServiceImpl>(shipped.db, index);
    }
    test::ShippedContent shipped;
    std::shared_ptr<SearchIndex> index;
    std::shared_ptr<LocalDbSearchServiceImpl> service;
};

std::shared_ptr<SearchListController> controllerOf(std::shared_ptr<SearchListService> service)
{
    auto made = std::make_shared<SearchListController>(std::move(service), SearchListController::Config{false, false},
                                                       40ms);
    made->init();
    return made;
}

bool searchedFor(const SearchListController &c, const QString &query)
{
    return c.state().kind() == SearchListState::Kind::searched && c.state().query() == query;
}

} // namespace

// What a reader would type, and the topic they are after: among the first three results.
TEST(SearchFindings, TheTopicAReaderWantsIsAmongTheFirstThreeOnTheShippedContent)
{
    ShippedIndexed c;
    ASSERT_TRUE(c.index->ready());
    const std::vector<std::pair<QString, QString>> cases{
        {"cold", "Cold"},
        {"sore throat", "Sore Throat"},
        {"throat sore cold", "Sore Throat"}, // words in another order, one of them elsewhere
        {"cold sore throat", "Sore Throat"},
        {"plants for sore throat", "Sore Throat"}, // a word it lacks and one that says nothing
        {"throat sore", "Sore Throat"},
        {"lungs", "Lung"}, // the plural of the title
        {"liver", "Liver"},
        {"ginger", "Ginger (plant)"},
        {"ginger", "Common Ginger"}, // the plant of the monograph, named "Ginger" by the index
        {"iron", "Iron"},
        {"vitamin c", "Vitamin C"},
        {"diabetes", "Diabetes"},
        {"garlic", "Garlic"},
        {"headache", "Headache"},
        {"high blood pressure", "High Blood Pressure"},
        {"cirrhosis of the liver", "Cirrhosis"}, // an index entry of the topic
        {"strep throat", "Streptococcal Sore Throat"},
        {"pneumonia", "Pneumonia"},
        {"Indian gooseberry", "Indian Gooseberry"},
        {"turmeric", "Turmeric"},
    };
    for (const auto &[query, wanted] : cases) {
        const SearchFindings found = test::await(c.service->find(query));
        const QStringList first = titles(found.topics.mid(0, 3));
        EXPECT_TRUE(first.contains(wanted)) << query.toStdString() << ": " << first.join(" | ").toStdString();
    }

    // A misspelling offers the spelling that finds it.
    const SearchFindings misspelt = test::await(c.service->find("tumeric"));
    EXPECT_TRUE(misspelt.topics.isEmpty());
    ASSERT_FALSE(misspelt.details.suggestions.isEmpty());
    EXPECT_EQ(misspelt.details.suggestions.first(), "turmeric");
    EXPECT_EQ(test::await(c.service->find("sore thraot")).details.suggestions.value(0), "sore throat");
    EXPECT_EQ(test::await(c.service->find("gingr")).details.suggestions.value(0), "ginger");
    EXPECT_TRUE(test::await(c.service->find("ginger")).details.suggestions.isEmpty())
        << "nothing offered for what is found";

    // Lung comes first for its plural, though other titles hold "lungs" in their text only.
    EXPECT_EQ(test::await(c.service->find("lungs")).topics.value(0).title(), "Lung");
    // An exact synonym comes right after the exact titles, where the quick matches put it.
    EXPECT_EQ(test::await(c.service->find("chest")).topics.value(0).title(), "Thorax (chest)");
    // A synonym from the index ranks above the text's matches.
    const QStringList liver = titles(test::await(c.service->find("liver")).topics);
    ASSERT_TRUE(liver.contains("Cirrhosis") && liver.contains("Hepatitis"));
    EXPECT_LT(liver.indexOf("Cirrhosis"), liver.indexOf("Hepatitis"));
    EXPECT_LT(liver.indexOf("Cirrhosis"), 10);
}

// The query's own results keep their place; the topics holding all its words come after them
// under their heading, then those holding most, each once.
TEST(SearchFindings, TopicsHoldingTheWordsInAnyOrderFollowUnderTheirHeadings)
{
    Indexed c(R"sql(
INSERT INTO xenon_data (id, parent, title, body) VALUES
 (1, 0, 'Sore Throat', '<p>Pain in the throat; a sore throat often comes with a cold.</p>'),
 (2, 0, 'Horehound', '<p>A bitter herb taken for a cold, and for a throat that is sore.</p>'),
 (3, 0, 'Sage', '<p>Gargled when the throat is sore.</p>'),
 (4, 0, 'Kale', '<p>A leafy green.</p>'),
 (5, 0, 'Common Cold', '<p>A cold of the nose and throat.</p>');
)sql");
    ASSERT_TRUE(c.index->ready());
    const SearchFindings phrase = c.find("sore throat");
    EXPECT_EQ(titles(phrase.topics).mid(0, 1), QStringList{"Sore Throat"});
    EXPECT_EQ(phrase.details.phraseResults, 1) << titles(phrase.topics).join(", ").toStdString();
    // Holding every word, in another order: Horehound and the title itself; Sage and the cold
    // hold two of three.
    const SearchFindings words = c.find("throat sore cold");
    EXPECT_EQ(words.details.phraseResults, 0);
    EXPECT_EQ(words.details.allWordsResults, 2);
    EXPECT_EQ(asSet(titles(words.topics.mid(0, 2))), (QSet<QString>{"Sore Throat", "Horehound"}));
    EXPECT_EQ(asSet(titles(words.topics.mid(2))), (QSet<QString>{"Sage", "Common Cold"}));
    EXPECT_FALSE(titles(words.topics).contains("Kale"));

    // The list shows them under their headings.
    auto controller = controllerOf(c.service);
    SearchList list(c.fixture.container, controller);
    list.resize(320, 900);
    list.show();
    QTest::keyClicks(list.field()->editor(), "throat sore cold");
    ASSERT_TRUE(test::waitUntil([&] { return searchedFor(*controller, "throat sore cold"); }));
    const QStringList rows = rowTexts(list.model());
    ASSERT_EQ(rows.size(), 6) << rows.join(", ").toStdString();
    EXPECT_EQ(rows.at(0), "All the words");
    EXPECT_EQ(rows.at(3), "Most of the words");
    EXPECT_EQ(rows.count("All the words"), 1);

    // With a phrase of its own, the phrase's results come first.
    list.field()->setText("sore throat");
    ASSERT_TRUE(test::waitUntil([&] { return searchedFor(*controller, "sore throat"); }));
    EXPECT_EQ(rowTexts(list.model()).value(0), "Sore Throat");
}

// The line of text shown under a result is the body as read: no tags, references decoded, the
// query's words marked; a phrase is marked whole.
TEST(SearchFindings, EachResultShowsTheLineThatMatchedWithTheQuerysWordsMarked)
{
    Indexed c(R"sql(
INSERT INTO xenon_data (id, parent, title, body) VALUES
 (1, 0, 'Honey', '<div class="zmralsoknown"><b>Also known as:</b> mel</div><p>Take <b>warm</b> water &amp; honey&nbsp;for a <a href="12">sore throat</a> at night.</p><p>Sweet.</p>'),
 (2, 0, 'Thyme', '<p>An herb.</p><ul><li>Its &lt;oil&gt; eases a throat that is <i>sore</i> &#8211; &#x201C;tea&#x201D;.</li></ul>');
)sql");
    const SearchFindings found = c.find("sore throat");
    ASSERT_EQ(titles(found.topics), (QStringList{"Honey", "Thyme"})) << "the phrase, then its words";
    EXPECT_EQ(found.details.phraseResults, 1);
    const SearchSnippet honey = found.details.snippets.value(1);
    EXPECT_EQ(honey.text, "Take warm water & honey for a sore throat at night.");
    EXPECT_EQ(marked(honey), QStringList{"sore throat"});

    const SearchFindings words = c.find("throat sore");
    const SearchSnippet thyme = words.details.snippets.value(2);
    EXPECT_EQ(thyme.text, QString::fromUtf8("Its <oil> eases a throat that is sore \u2013 \u201Ctea\u201D."));
    EXPECT_EQ(marked(thyme), (QStringList{"throat", "sore"}));
    for (const SearchSnippet &snippet : words.details.snippets) {
        EXPECT_FALSE(snippet.text.contains("&amp;") || snippet.text.contains("&#") || snippet.text.contains("&nbsp;"))
            << snippet.text.toStdString();
        EXPECT_FALSE(snippet.text.contains("<b>") || snippet.text.contains("<a")) << snippet.text.toStdString();
    }

    // Reader text, case by case.
    const std::vector<std::pair<std::string, std::string>> texts{
        {"<p>a</p><p>b</p>", "a\nb"},
        {"<i>A</i>cacia  \n gum", "Acacia gum"},
        {"x &unknown; &amp y &#65;&#x42;", "x &unknown; &amp y AB"},
        {"a <!-- <p>hidden</p> --> b", "a b"},
        {"1 < 2", "1 < 2"},
        {"<br><br>", ""},
    };
    for (const auto &[html, text] : texts)
        EXPECT_EQ(readerText(html), text) << html;
    // A long line is cut around its first match, between words.
    const std::string line = snippetOf("<p>" + std::string(40, 'x') + " " + std::string(200, 'y') + " honey " +
                                           std::string(200, 'z') + "</p>",
                                       "honey", {"honey"}, 60);
    EXPECT_NE(line.find("\x01honey\x02"), std::string::npos);
    EXPECT_LE(line.size(), 80u);
    // Of the words, the part of the line that holds the most of them.
    const std::string dense = snippetOf("<p>Sore at first. " + std::string(150, 'x') +
                                            " then a sore throat and honey. " + std::string(150, 'y') + "</p>",
                                        "honey for sore throat", {"honey", "sore", "throat"}, 60);
    EXPECT_NE(dense.find("\x01sore\x02 \x01throat\x02 and \x01honey\x02"), std::string::npos) << dense;
}

// After the titles, a body's matches come by relevance: how often and with how much else
// around them, not by title from A to Z.
TEST(SearchFindings, TextMatchesAreRankedByRelevanceNotByTitle)
{
    std::string longText;
    for (int i = 0; i < 60; ++i)
        longText += "Leaves and stems and roots of many kinds. ";
    const QByteArray rows = QByteArray(R"sql(
INSERT INTO xenon_data (id, parent, title, body) VALUES
 (1, 0, 'Aaron''s Rod', '<p>)sql") +
                            QByteArray::fromStdString(longText) +
                            R"sql( Once horehound.</p>'),
 (2, 0, 'Bitter Herbs', '<p>Horehound, horehound and more horehound for a cough.</p>'),
 (3, 0, 'Marrubium', '<p>A genus.</p>'),
 (4, 0, 'Horehound', '<p>A mint.</p>'),
 (5, 0, 'Abscess', '<p>Pus in the liver or elsewhere.</p>'),
 (6, 0, 'Cirrhosis', '<p>Scarring of an organ.</p>');
INSERT INTO xenon_index (data_id, title) VALUES (3, 'Marrubium'), (3, 'White Horehound'), (6, 'Cirrhosis of the Liver'),
 (4, 'Horehound'), (6, 'Cirrhosis'), (99, 'Liver Pills');
)sql";
    Indexed c(rows);
    // The title, the synonym, then the text's matches with the most of the word first.
    EXPECT_EQ(titles(c.find("horehound").topics),
              (QStringList{"Horehound", "Marrubium", "Bitter Herbs", "Aaron's Rod"}));
    EXPECT_EQ(titles(c.find("liver").topics), (QStringList{"Cirrhosis", "Abscess"}))
        << "a synonym that names the topic lists it, above a text that holds the word; an entry of no topic lists none";
    // The plain search keeps the order it always had.
    EXPECT_EQ(titles(test::await(c.service->search("horehound"))),
              (QStringList{"Horehound", "Aaron's Rod", "Bitter Herbs"}));
}

// A misspelt query offers the nearest spelling; clicking it searches for it.
TEST(SearchFindings, ClickingASuggestedSpellingSearchesForIt)
{
    ShippedIndexed c;
    auto controller = controllerOf(c.service);
    SearchList list(c.shipped.container, controller);
    list.resize(320, 900);
    list.show();
    QTest::keyClicks(list.field()->editor(), "tumeric");
    ASSERT_TRUE(test::waitUntil([&] { return searchedFor(*controller, "tumeric"); }));
    const QStringList rows = rowTexts(list.model());
    ASSERT_GE(rows.size(), 2) << rows.join(", ").toStdString();
    EXPECT_EQ(rows.at(0), "No results found");
    EXPECT_EQ(rows.at(1), "Did you mean turmeric?");

    const QRect suggestion = list.list()->visualRect(list.model()->index(1, 0));
    QTest::mouseClick(list.list()->viewport(), Qt::LeftButton, {}, suggestion.center());
    EXPECT_EQ(list.field()->text(), "turmeric");
    ASSERT_TRUE(test::waitUntil([&] { return searchedFor(*controller, "turmeric"); }, 3000));
    EXPECT_EQ(rowTexts(list.model()).value(0), "Turmeric");
    EXPECT_FALSE(list.model()->index(0, 0).data(SearchResultsModel::SnippetRole).toString().isEmpty());

    // Rows beyond the first ones get their lines once they scroll into view.
    list.field()->setText("blood");
    ASSERT_TRUE(test::waitUntil([&] { return searchedFor(*controller, "blood"); }, 3000));
    const int last = list.model()->rowCount() - 1;
    ASSERT_GT(last, LocalDbSearchServiceImpl::snippetsAtOnce);
    EXPECT_TRUE(list.model()->index(last, 0).data(SearchResultsModel::SnippetRole).toString().isEmpty());
    list.list()->scrollToBottom();
    EXPECT_TRUE(test::waitUntil(
        [&] { return !list.model()->index(last, 0).data(SearchResultsModel::SnippetRole).toString().isEmpty(); }, 3000));
}

// The word index follows content updates, is made anew in a home whose index predates it, and
// an update may not write it directly.
TEST(SearchFindings, TheWordIndexFollowsUpdatesAndIsAddedToAnOlderIndex)
{
    Indexed c(R"sql(
INSERT INTO xenon_data (id, parent, title, body) VALUES (1, 0, 'Kale', '<p>A leafy green.</p>'), (2, 0, 'Beet', '<p>Red.</p>');
)sql");
    test::await(c.fixture.db->runUpdate(
        {"INSERT INTO xenon_data (id, parent, title, body) VALUES (3, 0, 'Chard', '<p>Leafy and green, a beet.</p>')",
         "UPDATE xenon_data SET body = '<p>A root.</p>' WHERE id = 2", "DELETE FROM xenon_data WHERE id = 1",
         "INSERT INTO xenon_index (id, data_id, title) VALUES (50, 3, 'Mangold'), (51, 2, 'Kale')",
         "UPDATE xenon_index SET title = 'Beetroot' WHERE id = 51"},
        "k1", {}));
    EXPECT_EQ(titles(c.find("green leafy").topics), QStringList{"Chard"});
    EXPECT_EQ(titles(c.find("mangold").topics), QStringList{"Chard"}) << "a synonym added by the update";
    EXPECT_EQ(titles(c.find("beetroot").topics), QStringList{"Beet"}) << "and one renamed";
    EXPECT_TRUE(c.find("kale").topics.isEmpty());
    EXPECT_EQ(titles(c.find("root").topics), QStringList{"Beet"});
    EXPECT_THROW(test::await(c.fixture.db->runUpdate({"INSERT INTO xenon_terms (xenon_terms) VALUES ('delete-all')"},
                                                     "broken", {})),
                 std::exception);
    EXPECT_THROW(test::await(c.fixture.db->runUpdate({"SELECT search_terms('x')"}, "broken", {})), std::exception);
    EXPECT_THROW(test::await(c.fixture.db->runUpdate({"DELETE FROM xenon_names_data"}, "broken", {})), std::exception);

    // A home whose index was made before the word index: made anew with it.
    test::await(c.fixture.db->rawQuery("DROP TABLE xenon_terms"));
    test::await(c.fixture.db->rawQuery("UPDATE xenon_search_state SET version = 2"));
    auto fresh = std::make_shared<SearchIndex>(c.fixture.db);
    test::await(fresh->prepare(), 60000);
    ASSERT_TRUE(fresh->ready());
    LocalDbSearchServiceImpl service(c.fixture.db, fresh);
    EXPECT_EQ(titles(test::await(service.find("leafy beet")).topics), QStringList{"Chard"});
}

// A word index that fails leaves the search's own results, in its own order.
TEST(SearchFindings, AFailingWordIndexLeavesTheSearchsOwnResults)
{
    Indexed c(R"sql(
INSERT INTO xenon_data (id, parent, title, body) VALUES (1, 0, 'Kale', '<p>Kale, a leafy green.</p>'),
 (2, 0, 'Chard', '<p>Like kale.</p>'), (3, 0, 'Beet', '<p>Kale-like leaves.</p>');
)sql");
    const QList<RawTopic> own = test::await(c.service->search("kale"));
    ASSERT_EQ(titles(own), (QStringList{"Kale", "Beet", "Chard"}));
    test::await(c.fixture.db->rawQuery("DROP TABLE xenon_terms"));
    const SearchFindings found = c.find("kale");
    EXPECT_EQ(found.topics, own);
    EXPECT_TRUE(found.details.snippets.isEmpty());
}

// Whatever the query holds (the word index's own syntax, quotes, marks that are no words), the
// query's own results are the search's, and only the words add to them.
TEST(SearchFindings, QueriesOfAnyTextKeepTheSearchsOwnResults)
{
    ShippedIndexed c;
    const QStringList queries{"\"",
                              "blood\" OR \"liver",
                              "NEAR(blood liver)",
                              "blood*",
                              "c++",
                              "x AND",
                              "'s",
                              QString::fromUtf8("\u2014"),
                              "10%",
                              "b_ood",
                              "Ämla",
                              "the",
                              "of the",
                              "(",
                              "-liver"};
    for (const QString &query : queries) {
        const QList<RawTopic> own = test::await(c.service->search(query));
        const SearchFindings found = test::await(c.service->find(query));
        ASSERT_GE(found.details.phraseResults, own.size()) << query.toStdString();
        QSet<qint64> shown;
        for (const RawTopic &topic : found.topics.mid(0, own.size()))
            shown.insert(topic.id());
        QSet<qint64> expected;
        for (const RawTopic &topic : own)
            expected.insert(topic.id());
        EXPECT_EQ(shown, expected) << query.toStdString();
    }
}
