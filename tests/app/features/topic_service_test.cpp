// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/features/topic/topic_service.h"
#include "app/utils/event_bus.h"
#include "app/utils/exception.h"
#include "support/content_fixture.h"

#include <QJsonObject>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace qly;

namespace {
// Topic 6 has two children, 100 and 101; 100 has a child of its own, 102, while 101 has none, so
// both answers about children can be tested. Row 900 stands under 6309 to show that stored rows
// there are not listed. Reference 7 has a NULL title. The tests need ids 5, 555, 4242 and 4243 to
// be no topics here, and 99 to be no reference.
const QByteArray rows = R"sql(
INSERT INTO xenon_data (id, parent, title, body) VALUES
 (6309, 0, 'Biochemical Pathways', '<p>Pathways</p>'),
 (6, 0, 'Plant Foods', '<p>Plants</p>'),
 (100, 6, 'Apple', '<p>An apple.</p>'),
 (101, 6, 'Apricot', '<p>An apricot.</p>'),
 (102, 100, 'Crab Apple', '<p>Small and sour.</p>'),
 (900, 6309, 'Stray pathway row', '<p>Not listed.</p>');
INSERT INTO xenon_reference (id, title, body) VALUES (1, 'WordNet 3.0', '<p>A lexical database.</p>'), (7, NULL, '<p>Untitled work.</p>');
)sql";

} // namespace

TEST(TopicService, ThePathwayRootListsItsFixedTopicsWithoutTheDatabase)
{
    test::ContentFixture f(rows);
    auto service = f.container.read(topicServiceProvider);
    const QList<Topic> pathways = test::await(service->byParent(6309));
    // A query for parent 6309 would find just row 900, so a size of 23 shows that the list does
    // not come from the table.
    ASSERT_EQ(pathways.size(), 23);
    EXPECT_EQ(pathways.front(), Topic(30299, "Acetylcholine Biochemical Pathway", ""));
    EXPECT_EQ(pathways[8], Topic(30282, "Biochemical Reactions of the Krebs Cycle", ""));
    EXPECT_EQ(pathways.back(), Topic(30296, "Nitric Oxide Synthesis", ""));
    // Even a closed database does not matter for the pathway root.
    LocalDbTopicServiceImpl offline(std::make_shared<LocalDbSqliteImpl>(LocalDbSqliteImpl::Options{}), {});
    // Both questions are asked because either could reach the database by itself; the second must
    // still give the same 23 topics.
    EXPECT_TRUE(test::await(offline.haveChildren(6309)));
    EXPECT_EQ(test::await(offline.byParent(6309)).size(), 23);
}

TEST(TopicService, ListsChildrenAndAnswersExistenceQuestions)
{
    test::ContentFixture f(rows);
    auto service = f.container.read(topicServiceProvider);
    const QList<Topic> plants = test::await(service->byParent(6));
    ASSERT_EQ(plants.size(), 2);
    EXPECT_EQ(plants[0], Topic(100, "Apple", "")) << "list queries leave the body empty";
    // Topic 101 exists but is nobody's parent, which gives an empty list and not a failure.
    EXPECT_TRUE(test::await(service->byParent(101)).isEmpty());
    EXPECT_TRUE(test::await(service->haveChildren(100)));
    EXPECT_FALSE(test::await(service->haveChildren(101)));
    EXPECT_TRUE(test::await(service->isTopic(101)));
    EXPECT_FALSE(test::await(service->isTopic(5)));
    // The same row as in the list above, this time with its stored body: loading by id fills in
    // what the list leaves out.
    EXPECT_EQ(test::await(service->byId(100)), Topic(100, "Apple", "<p>An apple.</p>"));
}

TEST(TopicService, AMissingTopicClosesItsTabAndFailsForTheUser)
{
    test::ContentFixture f(rows);
    auto service = f.container.read(topicServiceProvider);
    // The four calls build three tabs: the main one with the history 100, 4242, then one for 4243
    // and one for 101.
    f.home->openTopic(100);
    f.home->openTopic(4242); // in the main tab's history, behind nothing
    f.home->openTopic(4243, true);
    f.home->openTopic(101, true);
    // The coroutine lambda is called on the spot, and its closure lives until the end of the full
    // expression, so the captured references stay valid while failureMessage works with the task.
    EXPECT_EQ(test::failureMessage([&]() -> QCoro::Task<> { co_await service->byId(4242); }()),
              "Selected topic not found");
    // The whole main tab goes, with topic 100 in its history, though 100 does exist. The list is
    // polled because the tab may close after the failure has been reported.
    EXPECT_TRUE(test::waitUntil([&] {
        return f.tabs() == QList<OpenedTab>{OpenedTab({4243}, 0), OpenedTab({101}, 0)};
    }));
    // Updating a missing topic has the same effect as reading one: the call fails and the tab
    // showing 4243 closes, which leaves 101.
    EXPECT_EQ(test::failureMessage([&]() -> QCoro::Task<> { co_await service->updateTopicContent(4243, "<p>x</p>"); }()),
              "Selected topic not found");
    EXPECT_TRUE(test::waitUntil([&] { return f.tabs() == QList<OpenedTab>{OpenedTab({101}, 0)}; }));
    EXPECT_EQ(test::failureMessage([&]() -> QCoro::Task<> { co_await service->referenceById(99); }()),
              "Selected reference not found");
    // Pending work gets its turn first; without this, a tab that closed a little later would go
    // unnoticed by the check below.
    test::settle();
    EXPECT_EQ(f.tabs(), QList<OpenedTab>{OpenedTab({101}, 0)}) << "a missing reference touches no tab";
}

TEST(TopicService, UpdatingABodyKeepsItsQuotes)
{
    test::ContentFixture f(rows);
    auto service = f.container.read(topicServiceProvider);
    // Quotes of both kinds, a comment mark and a semicolon would each change a statement put
    // together as text, so the body must travel as a plain value.
    const QString body = R"(<p class="x">It's "quoted" -- and 'single'; DROP TABLE xenon_data;</p>)";
    const Topic updated = test::await(service->updateTopicContent(100, body));
    EXPECT_EQ(updated.body(), body);
    // Reading the topic again shows that the row itself holds the body, and not just the value
    // returned by the update.
    EXPECT_EQ(test::await(service->byId(100)).body(), body);
}

TEST(TopicService, AReferenceWithoutTitleHasAnEmptyName)
{
    test::ContentFixture f(rows);
    auto service = f.container.read(topicServiceProvider);
    EXPECT_EQ(test::await(service->referenceById(7)), Reference(7, "", "<p>Untitled work.</p>"));
    EXPECT_EQ(test::await(service->referenceById(1)).name(), "WordNet 3.0");
}

TEST(TopicProviders, AnUpdateEventRecomputesEveryLiveInstance)
{
    test::ContentFixture f(rows);
    std::vector<AsyncValue<QList<Topic>>> seen;
    // Both subscriptions are held until the test ends, so the two instances are live when the
    // event arrives.
    Subscription children = f.container.listen(topicsByParentProvider(6), [&](const auto &v) { seen.push_back(v); });
    Subscription exists = f.container.listen(isTopicProvider(555), [](const auto &) {});
    ASSERT_EQ(test::await(f.container.future(topicsByParentProvider(6))).size(), 2);
    // This first answer is false because 555 is not stored yet; it must turn true once the event
    // is handled.
    EXPECT_FALSE(test::await(f.container.future(isTopicProvider(555))));

    // The row is written with raw SQL and the event is sent by hand afterwards, so the recomputed
    // queries find Banana.
    test::await(f.db->rawQuery("INSERT INTO xenon_data (id, parent, title, body) VALUES (555, 6, 'Banana', '<p/>')"));
    f.container.read(eventBusProvider)->emit(UpdateEvent());
    // A recomputing provider may have no value for a while, so hasValue is asked before value. Two
    // children plus Banana make 3.
    ASSERT_TRUE(test::waitUntil([&] {
        const auto value = f.container.read(topicsByParentProvider(6));
        return value.hasValue() && value.value().size() == 3;
    }));
    ASSERT_TRUE(test::waitUntil([&] {
        const auto value = f.container.read(isTopicProvider(555));
        return value.hasValue() && value.value();
    }));
    EXPECT_TRUE(test::await(f.container.future(topicHaveChildrenProvider(100))));
    EXPECT_EQ(test::await(f.container.future(referenceByIdProvider(1))).name(), "WordNet 3.0");
}

TEST(TopicRecords, TextFormsJsonAndFirstLetters)
{
    EXPECT_EQ(Topic(1, "Apple", "<p/>").toString(), "Topic(id: 1, name: Apple, body: <p/>, children: [])");
    EXPECT_EQ(Topic(1, "A", "", {Topic(2, "B", "")}).toString(),
              "Topic(id: 1, name: A, body: , children: [Topic(id: 2, name: B, body: , children: [])])");
    EXPECT_EQ(RawTopic(3, "Liver").toString(), "RawTopic(id: 3, title: Liver)");
    EXPECT_EQ(Reference(4, "Webster", "<p/>").toString(), "Reference(id: 4, name: Webster, body: <p/>)");
    // The JSON form keeps its keys in the record's order, and is JSON a reader can take back.
    const QByteArray json = Topic(1, "A", "<p class=\"x\">\u00e9</p>", {Topic(2, "B", "")}).toJson();
    // The bytes are compared because a parsed QJsonObject sorts its keys and would hide their
    // order: id, name, body, children. Quotes in the body are escaped, while é is written as
    // UTF-8. It is added between two raw literals, since a raw literal does not process escapes.
    EXPECT_EQ(json, QByteArray(R"({"id":1,"name":"A","body":"<p class=\"x\">)") + QString("\u00e9").toUtf8() +
                        R"(</p>","children":[{"id":2,"name":"B","body":"","children":[]}]})");
    QJsonParseError error;
    const QJsonObject back = QJsonDocument::fromJson(json, &error).object();
    EXPECT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_EQ(back.value("body").toString(), QString("<p class=\"x\">\u00e9</p>"));
    EXPECT_EQ(back.value("children").toArray().first().toObject().value("name").toString(), "B");
    EXPECT_EQ(RawTopic::fromJson(RawTopic(9, "Kale").toJson()), RawTopic(9, "Kale"));
    // An id given as a string is refused, not converted, and in the next line a missing text is
    // refused, not replaced by a default.
    EXPECT_THROW(RawTopic::fromJson({{"id", "9"}, {"text", "Kale"}}), std::invalid_argument);
    EXPECT_THROW(RawTopic::fromJson({{"id", 9}}), std::invalid_argument);
    // Equal topics must have equal hashes, or lookups in a QHash or QSet would miss them.
    EXPECT_EQ(qHash(Topic(1, "A", "b")), qHash(Topic(1, "A", "b")));
    // The nullopt keeps id 1, the second argument replaces the name, and the omitted body stays
    // "b".
    EXPECT_EQ(Topic(1, "A", "b").copyWith(std::nullopt, QString("Z")), Topic(1, "Z", "b"));

    // An empty title, a digit, a bracket and é all fall under "#". The letter can be longer than
    // one character: ß becomes "SS" in upper case, so "ßeta" gives "SS".
    const std::pair<const char *, const char *> letters[] = {
        {"", "#"}, {"apple", "A"}, {"Zinc", "Z"}, {"7-up", "#"}, {"(bot.)", "#"}, {"ßeta", "SS"}, {"éclair", "#"}};
    for (const auto &[title, letter] : letters)
        EXPECT_EQ(RawTopic(1, QString::fromUtf8(title)).firstLetter(), letter) << title;
}
