// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/features/updates/updates_controller.h"
#include "app/features/bookmarks/bookmarks_service.h"
#include "app/features/search_list/search_list_service.h"
#include "app/shared/services/search_index.h"
#include "app/features/updates/updates_view.h"
#include "app/shared/services/api_client.h"
#include "app/shared/services/device_service.h"
#include "app/utils/event_bus.h"
#include "support/content_fixture.h"
#include "support/scripted_server.h"
#include "support/small_disk.h"
#include "publisher_server/publisher.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

using namespace qly;

namespace {

// Drives content updates from the publisher's reply, over HTTP, through the updates controller and
// service into a SQLite content database, and checks what the reader is told and what the database
// holds afterwards. The first tests script the replies; others run the publisher server itself or
// hand statements straight to the database's runUpdate. The rule they share is that an update
// applies whole and moves the stored key, or throws and leaves rows and key as they were. Within a
// test the cases run on one database, so the state one step leaves is what the next is compared
// with.
const QByteArray rows = R"sql(
INSERT INTO xenon_data (id, parent, title, body) VALUES (6, 0, 'Plant Foods', '<p>Plants</p>'), (100, 6, 'Kale', '<p>Old kale.</p>');
INSERT INTO xenon_note (text, date, data_id) VALUES ('mine', 0, 100);
UPDATE xenon_config SET val = 'k1&x=2' WHERE key = 'updatekey';
INSERT INTO xenon_config (key, val) SELECT 'updatekey', 'k1&x=2' WHERE NOT EXISTS (SELECT 1 FROM xenon_config WHERE key = 'updatekey');
)sql";

// The name given here travels with the client's requests: the publisher test finds "machine-1"
// again in the feedback line it kept, although the posted object does not hold it.
QCoro::Task<Device> device()
{
    co_return Device{"machine-1", "test", OS::linux};
}

using test::downloadReply;

// A content database, a scripted publisher server, and everything that watches them.
struct Updating {
    // Members are initialised in the order they are declared, and each needs the one before:
    // start() needs the server, and the API address inside the fixture needs the port. Moving the
    // port below the fixture would build the address from an unset number.
    test::ScriptedServer server;
    quint16 port = server.start();
    test::ContentFixture f{rows,
                           {baseApiClientProvider.overrideWithValue(std::make_shared<ApiClient>(
                               QUrl(QString("http://127.0.0.1:%1/api/").arg(port)), device))}};
    QStringList snackbars, messages;
    QList<double> progress;
    int updateEvents = 0;
    // Declared after the fixture, so they are destroyed before the container whose event bus they
    // were made from.
    Subscription a, b;
    // The callbacks capture this, so an Updating has to stay where it was built; a copy would
    // leave them writing into the first object.
    Updating()
    {
        auto bus = f.container.read(eventBusProvider);
        a = bus->on<NavigationEvent>([this](const NavigationEvent &e) {
            if (e.kind() == NavigationEvent::Kind::snackBar)
                snackbars << e.snackbar()->text();
            if (e.kind() == NavigationEvent::Kind::showLoading) {
                // The overlay shows what the values hold when it comes, then follows them.
                if (e.message()->value())
                    messages << *e.message()->value();
                // The two subscriptions go into keep, because the event that carries the message
                // and progress is only lent for the length of this callback. Each further overlay
                // adds two more.
                keep.push_back(e.message()->subscribe([this](const std::optional<QString> &m) {
                    if (m)
                        messages << *m;
                }));
                keep.push_back(e.progress()->subscribe([this](const std::optional<double> &p) {
                    // An emptied value is passed over, so the list holds just the numbers
                    // reported, in order.
                    if (p)
                        progress << *p;
                }));
            }
        });
        b = bus->on<UpdateEvent>([this](const UpdateEvent &) { ++updateEvents; });
    }
    // Asks the database each time instead of remembering a value, so it can be polled while an
    // update is still running.
    QString key()
    {
        return test::await(f.db->rawQuery("SELECT val FROM xenon_config WHERE key = 'updatekey'"))
            .value(0)
            .value("val")
            .toString();
    }
    QString kale()
    {
        return test::await(f.db->rawQuery("SELECT body FROM xenon_data WHERE id = 100"))
            .value(0)
            .value("body")
            .toString();
    }
    // Counts every topic. The fixture's rows are 6 and 100, so a test starts from 2.
    int topics() { return static_cast<int>(test::await(f.db->rawQuery("SELECT id FROM xenon_data")).size()); }
    std::vector<Subscription> keep;
};

} // namespace

// Runs each reply against the same container and tells three outcomes apart: a number, no number
// without an error, and an error. A reply that is not JSON, or is empty, counts as no number,
// while a count of the wrong type and a dropped connection are errors.
TEST(Updates, TheCountFollowsTheServerAndTheKeyTravelsAsAValue)
{
    Updating u;
    struct Case {
        QByteArray reply;
        // Left empty when the reply gives no count to show; 0 is a real answer and stays distinct
        // from it.
        std::optional<int> count;
        bool fails;
        bool reset = false;
    } cases[] = {
        {R"({"msg": true, "count": 3})", 3, false},
        {R"({"msg": true, "count": 0})", 0, false},
        {R"({"msg": false})", std::nullopt, false},
        {R"({"msg": true, "count": "3"})", std::nullopt, true},
        {"not json", std::nullopt, false},
        {"", std::nullopt, false},
        {R"({"msg": true, "count": 4, "padding": ")" + QByteArray(5 << 20, 'x') + R"("})", 4, false},
        {R"({"msg": true, "count": 3})", std::nullopt, true, true},
    };
    for (const Case &c : cases) {
        u.server.bodies["/api/updates/count/"] = c.reply;
        u.server.reset = c.reset;
        AsyncValue<std::optional<int>> value;
        {
            // The watch lives only in this inner block. It is dropped before the next reply is put
            // in place, so that every case starts a watch of its own and is judged by its own
            // reply.
            Subscription watch = u.f.container.listen(
                updatesCountProvider, [&](const auto &v) { value = v; }, true);
            ASSERT_TRUE(test::waitUntil([&] { return !value.isLoading(); })) << c.reply.toStdString();
        }
        EXPECT_EQ(value.hasError(), c.fails) << c.reply.toStdString();
        // After an error there is no count to compare, so the value is looked at only in the cases
        // that succeed.
        if (!c.fails) {
            EXPECT_EQ(value.value(), c.count) << c.reply.toStdString();
        }
        test::settle();
    }
    u.server.reset = false;
    // The stored key is k1&x=2. Escaped, its & becomes %26 and its = becomes %3D, so the server
    // sees one parameter r_key; sent raw, it would read r_key=k1 and a second parameter x=2.
    EXPECT_EQ(u.server.received.first().pathAndQuery, "/api/updates/count/?r_key=k1%26x%3D2")
        << "the stored key cannot add parameters";
    EXPECT_EQ(u.server.received.first().header("Source"), "Uqkfk oa");
}

// The order matters: one update succeeds and sets key k2, three topics and the new kale text; each
// failure is then measured against that state; an empty update moves the key to k4; and last the
// panel's button moves it to k5.
TEST(Updates, AnUpdateRunsWhollyInOneTransactionOrNotAtAll)
{
    Updating u;
    auto updates = u.f.container.read(updatesControllerProvider);

    // Four statements: the progress after each, the key advanced, the lists told, the reader told.
    u.server.bodies["/api/updates/download/"] = downloadReply(
        "k2", {"UPDATE xenon_data SET body = '<p>New kale.</p>' WHERE id = 100",
               "INSERT INTO xenon_data (id, parent, title, body) VALUES (101, 6, 'Cabbage', '<p>Head.</p>')",
               "INSERT INTO xenon_data (id, parent, title, body) VALUES (102, 6, 'Chard', '<p>Leaves.</p>')",
               "DELETE FROM xenon_data WHERE id = 102"});
    test::await(updates->downloadUpdates());
    // The progress is the position, counted from 0, over the number of statements: 0/4, 1/4, 2/4,
    // 3/4. A final 1 is not reported.
    EXPECT_EQ(u.progress, (QList<double>{0, 0.25, 0.5, 0.75}));
    EXPECT_EQ(u.messages, (QStringList{"Downloading updates...", "Applying updates..."}));
    EXPECT_EQ(u.key(), "k2");
    EXPECT_EQ(u.kale(), "<p>New kale.</p>");
    // Two topics from the fixture, plus 101; topic 102 was inserted and deleted within the same
    // update.
    EXPECT_EQ(u.topics(), 3);
    // The event count and the snackbars are read only after the event loop has had some turns to
    // deliver them.
    test::settle();
    EXPECT_EQ(u.updateEvents, 1);
    EXPECT_EQ(u.snackbars, QStringList{"Updates have been downloaded successfully"});

    // Failures: nothing changes, the same update is offered again, the reader is told why.
    struct Case {
        const char *name;
        QByteArray reply;
        QString message; // empty: a failure that is logged, not shown
        bool reset = false;
    } cases[] = {
        {"the third of five fails",
         downloadReply("k3", {"UPDATE xenon_data SET body = 'x' WHERE id = 100",
                              "INSERT INTO xenon_data (id, parent, title) VALUES (103, 6, 'A')",
                              "INSERT INTO no_such_table VALUES (1)", "DELETE FROM xenon_data",
                              "UPDATE xenon_data SET title = 'y'"}),
         "The update failed at statement 3 of 5: No such table"},
        {"a statement touching the notes",
         downloadReply("k3", {"UPDATE xenon_data SET body = 'x' WHERE id = 100", "DELETE FROM xenon_note"}),
         "The update was refused: statement 2 of 2 would change more than the encyclopedia's content"},
        {"a statement reading the notes into the content",
         downloadReply("k3", {"UPDATE xenon_data SET body = (SELECT text FROM xenon_note) WHERE id = 100"}),
         "The update was refused: statement 1 of 1 would change more than the encyclopedia's content"},
        {"a trigger for later",
         downloadReply("k3", {"CREATE TRIGGER t AFTER UPDATE ON xenon_data BEGIN DELETE FROM xenon_note; END"}),
         "The update was refused: statement 1 of 1 would change more than the encyclopedia's content"},
        {"a pragma", downloadReply("k3", {"PRAGMA journal_mode = OFF"}),
         "The update was refused: statement 1 of 1 would change more than the encyclopedia's content"},
        {"an attached file", downloadReply("k3", {"ATTACH DATABASE '/tmp/x.db' AS x"}),
         "The update was refused: statement 1 of 1 would change more than the encyclopedia's content"},
        {"data holding a number", R"({"key": "k3", "data": [1]})", ""},
        {"no key", R"({"data": []})", ""},
        {"not JSON", "<html>oops</html>", ""},
        {"an empty body", "", ""},
        {"a 5 MB statement that fails",
         downloadReply("k3", {"UPDATE xenon_data SET body = 'x' WHERE id = 100",
                              "SELECT '" + QString(5 << 20, 'x') + "' FROM nowhere"}),
         "*"},
        {"a connection reset", downloadReply("k3", {"DELETE FROM xenon_data"}),
         "Connection to API server failed due to internet connection or server down", true},
    };
    // Each failing reply carries the key k3 or no usable key at all, so a stored key other than k2
    // afterwards means that part of a failed update was kept.
    for (const Case &c : cases) {
        u.snackbars.clear();
        u.server.bodies["/api/updates/download/"] = c.reply;
        u.server.reset = c.reset;
        // The command throws in all these cases, including those that show the reader nothing, so
        // a caller learns of a failure that was only logged.
        EXPECT_ANY_THROW(test::await(updates->downloadUpdates())) << c.name;
        test::settle();
        EXPECT_EQ(u.key(), "k2") << c.name;
        // Several cases fail after statements that had already worked. In the first, the text
        // would be 'x' and topic 103 would exist when statement 3 fails, so the old text and the
        // count of 3 show that the earlier statements were undone too.
        EXPECT_EQ(u.kale(), "<p>New kale.</p>") << c.name;
        EXPECT_EQ(u.topics(), 3) << c.name;
        EXPECT_EQ(test::await(u.f.db->rawQuery("SELECT id FROM xenon_note")).size(), 1) << c.name;
        // A "*" asks for exactly one snackbar without comparing its text; it is used for the
        // failing statement of 5 MB.
        if (c.message == "*")
            EXPECT_EQ(u.snackbars.size(), 1) << c.name;
        else if (!c.message.isEmpty())
            EXPECT_EQ(u.snackbars, QStringList{c.message}) << c.name;
        else
            EXPECT_TRUE(u.snackbars.isEmpty()) << c.name;
    }
    // The last case dropped the connection, and the setting stays on the server until it is
    // changed, so it is cleared before the updates that must succeed.
    u.server.reset = false;
    EXPECT_EQ(u.updateEvents, 1) << "no failed update told the lists anything";

    // An empty update changes only the key, still refreshes the lists, and says nothing was waiting.
    u.snackbars.clear();
    // No statements, but a new key: the key is stored and the lists are told a second time, which
    // is why the event count goes from 1 to 2.
    u.server.bodies["/api/updates/download/"] = downloadReply("k4", {});
    test::await(updates->downloadUpdates());
    test::settle();
    EXPECT_EQ(u.key(), "k4");
    EXPECT_EQ(u.updateEvents, 2);
    EXPECT_EQ(u.snackbars, QStringList{"Everything is up to date"});

    // The panel's button starts the same command.
    UpdatesView panel(u.f.container);
    u.server.bodies["/api/updates/download/"] = downloadReply("k5", {});
    // A click returns nothing that could be awaited, so the test polls the database for k5, a key
    // that no earlier reply carried.
    panel.button()->click();
    ASSERT_TRUE(test::waitUntil([&] { return u.key() == "k5"; }));
}

// Joins the real publisher server to the real client. The steps form a chain by their keys: a
// reader at k1&x=2 is given both, ends at k3, and then has nothing waiting. Afterwards the
// server's feedback file and its refusals are checked.
TEST(Updates, ThePublisherServerHandsOutTheStepsAfterAKeyAndKeepsFeedback)
{
    QTemporaryDir dir;
    QFile set(dir.filePath("updates.json"));
    ASSERT_TRUE(set.open(QIODevice::WriteOnly));
    set.write(R"json({"steps": [
        {"from": "k1&x=2", "to": "k2", "data": ["UPDATE xenon_data SET body = '<p>Corrected kale.</p>' WHERE id = 100"]},
        {"from": "k2", "to": "k3", "data": ["INSERT INTO xenon_data (id, parent, title, body) VALUES (101, 6, 'Cabbage', '<p>Head.</p>')"]}
    ]})json");
    // Closing writes out what QFile still buffers; the server reads the file by name on the next
    // line and could otherwise find it empty or cut short.
    set.close();
    publisher::PublisherServer server(publisher::readUpdateSet(set.fileName()), dir.filePath("feedback.jsonl"));
    // Port 0 lets the system pick a free one, so tests can run side by side; a returned 0 means
    // that the server did not start.
    const quint16 port = server.start(0);
    ASSERT_NE(port, 0);
    auto client = std::make_shared<ApiClient>(QUrl(QString("http://127.0.0.1:%1/api/").arg(port)), device);
    test::ContentFixture f(rows, {baseApiClientProvider.overrideWithValue(client)});

    AsyncValue<std::optional<int>> count;
    // This watch stays alive through the update, so the same listener first sees 2 and later 0
    // without the test asking for the count again.
    Subscription badge = f.container.listen(
        updatesCountProvider, [&](const auto &v) { count = v; }, true);
    ASSERT_TRUE(test::waitUntil([&] { return count.hasValue(); }));
    EXPECT_EQ(count.value(), 2) << "two steps wait after the stored key";
    test::await(f.container.read(updatesControllerProvider)->downloadUpdates());
    ASSERT_TRUE(test::waitUntil([&] { return count.hasValue() && count.value() == 0; }))
        << "asked again after the update";
    const DbRows kale = test::await(f.db->rawQuery("SELECT body FROM xenon_data WHERE id = 100"));
    EXPECT_EQ(kale.value(0).value("body").toString(), "<p>Corrected kale.</p>");
    // The stored key is the "to" of the last step, not of the first: one download brought both
    // steps.
    EXPECT_EQ(test::await(f.db->rawQuery("SELECT val FROM xenon_config WHERE key = 'updatekey'"))
                  .value(0)
                  .value("val")
                  .toString(),
              "k3");

    // Feedback is kept, exactly as sent.
    const QJsonObject feedback{{"r_name", "Ada \"A\" <b>"},
                               {"r_from", "ada@example.org"},
                               {"r_subject", "Kale"},
                               {"r_body", "Line 1\nLine 2 🌿"}};
    test::await(client->post("/contact/", feedback));
    QFile kept(dir.filePath("feedback.jsonl"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // One message takes one line. The body's own line break is escaped by JSON, so reading a
    // single line still gives the whole object.
    const QJsonObject line = QJsonDocument::fromJson(kept.readLine()).object();
    // Goes over the fields that were sent, so the server may add others to the line, as it does
    // with "device".
    for (const QString &field : feedback.keys())
        EXPECT_EQ(line.value(field), feedback.value(field)) << field.toStdString();
    EXPECT_EQ(line.value("device").toString(), "machine-1");

    // What it refuses.
    struct Case {
        // The fields stand in another order than the parameters of answer(): here auth, source and
        // body come before path and key.
        QByteArray method, auth, source, body;
        QString path, key;
        int status;
    } refused[] = {
        {"GET", "", "Uqkfk oa", "", "/api/updates/count/", "k1", 401},
        {"GET", "machine-1", "someone else", "", "/api/updates/count/", "k1", 401},
        {"GET", "machine-1", "Uqkfk oa", "", "/api/updates/count/", "no such key", 404},
        {"POST", "machine-1", "Uqkfk oa", R"({"r_name": "x"})", "/api/contact/", "", 400},
        {"GET", "machine-1", "Uqkfk oa", "", "/api/elsewhere/", "", 404},
    };
    for (const Case &c : refused) {
        // Calls the server's answer directly, without a connection, which allows requests the
        // client would not form, such as one with no device name. Every refusal must carry
        // error.detail as a string, the place from which an explanation can be shown.
        const auto [status, body] = server.answer(c.method, c.path, c.key, c.auth, c.source, c.body);
        EXPECT_EQ(status, c.status) << c.path.toStdString();
        EXPECT_TRUE(body.value("error").toObject().value("detail").isString()) << c.path.toStdString();
    }
}

namespace {

// The longest time the UI thread's event loop went without turning while it lives.
class UiGapMeter final {
public:
    // A timer ticks every 5 ms on the thread that creates the meter, and each tick measures the
    // time since the one before. If the thread is held up for 120 ms, the tick comes late and its
    // gap, about 120 ms, becomes the longest.
    UiGapMeter()
    {
        m_since.start();
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_longest = std::max(m_longest, m_since.restart()); });
        m_timer.start();
    }
    // A gap counts only once a tick has ended it, so the event loop must turn again after the work
    // being measured, before this is read.
    qint64 longestMs() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

// Builds a download reply with key k9 from count copies of one statement, numbering each where it
// holds %1, and adds last unchanged at the end. A count of 100000 with a last one makes 100001
// statements, 'v0' to 'v99999' before it. Statements without %1 skip arg(), which would warn about
// a place marker it cannot find.
QString statements(const QString &one, int count, const QString &last = {})
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << (one.contains("%1") ? one.arg(i) : one);
    if (!last.isEmpty())
        list << last;
    return QString::fromUtf8(downloadReply("k9", list));
}

} // namespace

// A publisher that is careless or hostile: every update below is refused or stopped by a bound,
// and each leaves the reader's rows, the key and the file as they were, and the window turning.
TEST(Updates, HostileUpdatesAreRefusedOrBoundedAndLeaveEverythingAsItWas)
{
    // The bounds are small so that they are reached quickly, and staggered so that each can be met
    // alone: a value may have 1 MB, the file may grow by 2 MB and the reply may have 8 MB. Rows of
    // half a megabyte pass the first and, forty of them, break the second.
    UpdateLimits limits;
    limits.time = std::chrono::seconds(5);
    limits.valueBytes = 1 << 20;
    limits.growthBytes = 2 << 20;
    limits.replyBytes = 8 << 20;
    test::ScriptedServer server;
    const quint16 port = server.start();
    test::ContentFixture f(
        rows + "INSERT INTO xenon_bookmark (data_id, created) VALUES (100, '2026-01-01');"
               "INSERT INTO xenon_annotation (text, type, data_id, created) VALUES ('kale', 'bold', 100, 0);",
        {baseApiClientProvider.overrideWithValue(
             std::make_shared<ApiClient>(QUrl(QString("http://127.0.0.1:%1/api/").arg(port)), device)),
         updatesServiceProvider.overrideWith([limits](Ref &ref) {
             // Replaces the service only to hand it the bounds above; it still works on the
             // container's own client, database and event bus.
             return std::make_shared<UpdatesServiceImpl>(ref.watch(baseApiClientProvider), ref.watch(localDbProvider),
                                                         ref.read(eventBusProvider), limits);
         })});
    QStringList snackbars;
    int overlays = 0;
    Subscription told = f.container.read(eventBusProvider)->on<NavigationEvent>([&](const NavigationEvent &e) {
        if (e.kind() == NavigationEvent::Kind::snackBar)
            snackbars << e.snackbar()->text();
        // Adds one for each overlay shown and takes one away for each hidden, so 0 means that
        // every overlay was closed. It is not reset between cases, so one left open would fail
        // those that follow as well.
        overlays += e.kind() == NavigationEvent::Kind::showLoading   ? 1
                    : e.kind() == NavigationEvent::Kind::hideLoading ? -1
                                                                     : 0;
    });
    // Turns each row of the reader's tables into text, with its table's name in front, so a change
    // to any column shows in the comparison. sqlite_sequence is among them because it holds the
    // counters from which AUTOINCREMENT tables number new rows.
    auto readerRows = [&] {
        QStringList all;
        for (const char *table : {"xenon_bookmark", "xenon_note", "xenon_annotation", "sqlite_sequence"})
            for (const DbRow &row : test::await(f.db->rawQuery(QString("SELECT * FROM %1").arg(table))))
                all << QString(table) + QJsonDocument(QJsonObject::fromVariantMap(row)).toJson(QJsonDocument::Compact);
        return all;
    };
    // Joins all topics into one string. A missing body is replaced by an empty text, because
    // joining NULL with || gives NULL, and group_concat would then leave that topic out
    // altogether.
    auto content = [&] {
        return test::await(
                   f.db->rawQuery("SELECT group_concat(id || title || coalesce(body, ''), '|') AS c FROM xenon_data"))
            .value(0)
            .value("c")
            .toString();
    };
    // Taken once, before the first case, so every case is compared with the untouched state and
    // not with what the previous one left.
    const QStringList readerBefore = readerRows();
    const QString contentBefore = content();
    auto updates = f.container.read(updatesControllerProvider);

    // The recursion has no end condition, and max() must see all rows before it gives a result, so
    // this statement can end only by being stopped.
    const QString never = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                          "UPDATE xenon_data SET body = (SELECT max(x) FROM c) WHERE id = 100";
    // Doubles an eight-letter text as long as it is shorter than %1. With 300000 the lengths run
    // 8, 16, up to 262144 and then 524288, where it stops: under the 1 MB value bound. With 4 <<
    // 20 it has to pass 1 MB on the way. Each text begins with the shorter ones, so max(v) is the
    // longest.
    const QString doubling =
        "WITH RECURSIVE s(v) AS (SELECT 'abcdefgh' UNION ALL SELECT v || v FROM s WHERE length(v) < %1) ";
    struct Case {
        QString name;
        QString reply;
        QString message; // the reader's snackbar begins so
    };
    // A vector and not an array, because the loop after it adds one case for each refused
    // function.
    std::vector<Case> cases = {
        {"the reader's numbering", statements("UPDATE sqlite_sequence SET seq = 9223372036854775807", 1),
         "The update was refused: statement 1 of 1 would change more than the encyclopedia's content"},
        {"the reader's numbering emptied",
         statements("UPDATE xenon_data SET title = 'x' WHERE id = 100", 1, "DELETE FROM sqlite_sequence"),
         "The update was refused: statement 2 of 2 would change more than the encyclopedia's content"},
        {"the reader's bookmarks", statements("DELETE FROM xenon_bookmark", 1),
         "The update was refused: statement 1 of 1 would change more than the encyclopedia's content"},
        {"a mark planted in the reader's marks",
         statements("INSERT INTO xenon_annotation (text, type, data_id, created) VALUES ('x', 'bold', 100, %1)", 1),
         "The update was refused: statement 1 of 1 would change more than the encyclopedia's content"},
        {"a new table", statements("CREATE TABLE t%1 (x)", 1),
         "The update was refused: statement 1 of 1 would change more"},
        {"a dropped table", statements("DROP TABLE xenon_index", 1),
         "The update was refused: statement 1 of 1 would change more"},
        {"a new column", statements("ALTER TABLE xenon_data ADD COLUMN x%1", 1),
         "The update was refused: statement 1 of 1 would change more"},
        {"a new index", statements("CREATE INDEX i%1 ON xenon_data (title)", 1),
         "The update was refused: statement 1 of 1 would change more"},
        {"the schema itself", statements("UPDATE sqlite_master SET sql = 'x'", 1),
         "The update was refused: statement 1 of 1 would change more"},
        {"a pragma", statements("PRAGMA writable_schema = ON", 1),
         "The update was refused: statement 1 of 1 would change more"},
        {"an attached file", statements("ATTACH DATABASE ':memory:' AS x%1", 1),
         "The update was refused: statement 1 of 1 would change more"},
        {"a transaction of its own", statements("COMMIT", 1),
         "The update was refused: statement 1 of 1 would change more"},
        {"rows to read", statements("SELECT * FROM xenon_data", 1),
         "The update was refused: statement 1 of 1 returns rows instead of changing the content"},
        {"rows returned by a change", statements("UPDATE xenon_data SET title = 'x' RETURNING id", 1),
         "The update was refused: statement 1 of 1 returns rows instead of changing the content"},
        {"two statements in one",
         statements("UPDATE xenon_data SET title = 'x' WHERE id = 100; DELETE FROM xenon_data", 1),
         "The update was refused: statement 1 of 1 holds more than one statement"},
        {"a copy of the file elsewhere", statements("VACUUM INTO '/tmp/quillory-update-copy.db'", 1),
         "The update was refused: statement 1 of 1 does not change the encyclopedia's content"},
        {"a never-ending recursion", statements("UPDATE xenon_data SET title = 'x' WHERE id = 100", 1, never),
         "The update takes longer than 5 seconds to apply, so none of it was kept"},
        {"a value over the bound",
         statements(doubling.arg(4 << 20) + "UPDATE xenon_data SET body = (SELECT max(v) FROM s) WHERE id = 100", 1),
         "The update is larger than this reader accepts: statement 1 of 1 makes a value over 1 MB"},
        {"rows that grow the file past the bound",
         statements(doubling.arg(300000) +
                        ", n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
                        "INSERT INTO xenon_reference (title, body) SELECT 'x', (SELECT max(v) FROM s) FROM n",
                    1),
         "The update is larger than this reader accepts: it would grow the encyclopedia by more than 2 MB"},
        {"a reply over the bound",
         statements("UPDATE xenon_data SET title = '" + QString(9 << 20, 'x') + "' WHERE id = 100", 1),
         "The update is larger than 8 MB, more than this reader accepts"},
        {"a failure halfway",
         QString::fromUtf8(downloadReply("k9", {"UPDATE xenon_data SET title = 'v0' WHERE id = 100",
                                                "UPDATE xenon_data SET title = 'v1' WHERE id = 100",
                                                "INSERT INTO nowhere VALUES (1)", "DELETE FROM xenon_data"})),
         "The update failed at statement 3 of 4: No such table"},
        {"100,000 small statements and a refused last one",
         statements("UPDATE xenon_data SET title = 'v%1' WHERE id = 100", 100000, "DELETE FROM xenon_note"),
         "The update was refused: statement 100001 of 100001 would change more"},
    };
    for (const char *function : {"load_extension('x')", "fts3_tokenizer('simple')", "randomblob(8)", "zeroblob(8)",
                                 "random()", "sqlite_version()"}) {
        // The part before the bracket is the name that the message must quote: "randomblob(8)"
        // gives randomblob, and the message says randomblob().
        const QString name = QString(function).section('(', 0, 0);
        cases.push_back({"the function " + name,
                         statements("UPDATE xenon_data SET title = " + QString(function) + " WHERE id = 100", 1),
                         "The update was refused: statement 1 of 1 calls " + name + "(), which updates may not use"});
    }

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        snackbars.clear();
        server.bodies["/api/updates/download/"] = c.reply.toUtf8();
        // Made anew for each case, so a long gap is charged to the update that caused it.
        UiGapMeter gaps;
        // The wait has to be longer than the 5 seconds of limits.time, which the endless recursion
        // uses up before it is stopped.
        EXPECT_ANY_THROW(test::await(updates->downloadUpdates(), 30000));
        test::settle();
        // Ends the test here if no snackbar came, since the next line takes the first one.
        ASSERT_EQ(snackbars.size(), 1);
        EXPECT_TRUE(snackbars.first().startsWith(c.message)) << snackbars.first().toStdString();
        EXPECT_EQ(overlays, 0) << "the overlay is gone";
        EXPECT_LT(gaps.longestMs(), 100) << "the window kept turning";
        EXPECT_EQ(readerRows(), readerBefore);
        EXPECT_EQ(content(), contentBefore) << "later queries answer, and nothing of the update stayed";
        EXPECT_EQ(test::await(f.db->rawQuery("SELECT val FROM xenon_config WHERE key = 'updatekey'"))
                      .value(0)
                      .value("val")
                      .toString(),
                  "k1&x=2");
        EXPECT_EQ(test::await(f.db->rawQuery("PRAGMA integrity_check")).value(0).value("integrity_check").toString(),
                  "ok");
    }
    EXPECT_FALSE(QFile::exists("/tmp/quillory-update-copy.db"));

    // The reader's own data goes on being numbered after the ids it has.
    LocalDbBookmarkServiceImpl bookmarks(f.db);
    // The fixture's bookmark has id 1, so the next must get 2. Had the first case's value stayed
    // in sqlite_sequence, the largest possible row id, an AUTOINCREMENT table could take no
    // further row.
    test::await(bookmarks.addBookmark(6));
    EXPECT_EQ(test::await(f.db->rawQuery("SELECT max(id) AS m FROM xenon_bookmark")).value(0).value("m").toLongLong(),
              2);

    // A legitimate update still runs under the same bounds, and its progress is each position once.
    QList<int> positions;
    UiGapMeter gaps;
    // Calls the service and not the controller, since only here can the test pass its own progress
    // callback. The first two statements are the same on purpose: finding a position by the
    // statement's text would report 0, 0, 2.
    test::await(
        f.container.read(updatesServiceProvider)
            ->applyUpdates(
                UpdateSet{"k2", QStringList{"UPDATE xenon_data SET title = 'Kale' WHERE id = 100",
                                            "UPDATE xenon_data SET title = 'Kale' WHERE id = 100",
                                            "UPDATE xenon_data SET body = replace(body, 'Old', 'New') WHERE id = 100"}},
                [&](int position, int) { positions << position; }));
    EXPECT_EQ(positions, (QList<int>{0, 1, 2})) << "a repeated statement reports its own position";
    EXPECT_EQ(
        test::await(f.db->rawQuery("SELECT body FROM xenon_data WHERE id = 100")).value(0).value("body").toString(),
        "<p>New kale.</p>");
}

namespace {

// One start of the reader's program on `home`: the shipped database opened as the application
// opens it and its search index checked (built where it is missing) as every start does, with
// the publisher on `port`. Destroying it closes the database as quitting does.
struct ReaderStart {
    // The database is made first because the container's overrides hold it. Members are destroyed
    // in reverse, so the container and what it built go before this last hold on the database.
    ReaderStart(const QString &home, quint16 port)
        : db(test::openContentDatabase(test::buildAssetDirectory() + "/radon0.12", home)),
          container({localDbProvider.overrideWithValue(db),
                     assetLoaderProvider.overrideWithValue(std::make_shared<AssetLoader>(test::buildAssetDirectory())),
                     baseApiClientProvider.overrideWithValue(
                         std::make_shared<ApiClient>(QUrl(QString("http://127.0.0.1:%1/api/").arg(port)), device))})
    {
        // Waits until the index is ready before any search or update runs. The first start on a
        // new home has to build it for the whole shipped content, hence the long allowance.
        test::await(container.read(searchIndexProvider)->prepare(), 60000);
    }
    QStringList search(const QString &query)
    {
        QStringList titles;
        for (const RawTopic &topic : test::await(container.read(searchServiceProvider)->search(query)))
            titles << topic.title();
        return titles;
    }
    // Meant for queries with one column: a row is a map sorted by column name, so with several
    // columns this would give the first by name and not the first one selected.
    QString value(const QString &sql) { return test::await(db->rawQuery(sql)).value(0).values().value(0).toString(); }

    std::shared_ptr<LocalDbSqliteImpl> db;
    ProviderContainer container;
};

} // namespace

// The search index follows the topics through triggers. On a start after the one that built it,
// the index is first opened by an update's own statements, and its opening still lets the
// update through.
TEST(Updates, TheShippedUpdateAppliesOnTheStartAfterTheSearchIndexWasBuilt)
{
    QTemporaryDir serverDir, home;
    // Serves the update set that comes with the project, so this checks the shipped statements
    // themselves against the shipped database.
    publisher::PublisherServer server(
        publisher::readUpdateSet(test::buildAssetDirectory() + "/../publisher/updates.json"),
        serverDir.filePath("feedback.jsonl"));
    const quint16 port = server.start(0);
    ASSERT_NE(port, 0);
    QString keyBefore;
    {
        // The block ends the first start and closes its database before the second opens the same
        // home, whose index is then already built.
        ReaderStart first(home.path(), port);
        ASSERT_TRUE(first.container.read(searchIndexProvider)->ready());
        // The phrase must be absent before the update; otherwise finding it later would prove
        // nothing about the triggers.
        EXPECT_TRUE(first.search("Corrected edition").isEmpty());
        EXPECT_FALSE(first.search("pyruvic").isEmpty()) << "the search goes through the index";
        keyBefore = first.value("SELECT val FROM xenon_config WHERE key = 'updatekey'");
    }
    ReaderStart second(home.path(), port);
    ASSERT_TRUE(second.container.read(searchIndexProvider)->ready());
    test::await(second.container.read(updatesControllerProvider)->downloadUpdates(), 30000);
    EXPECT_NE(second.value("SELECT val FROM xenon_config WHERE key = 'updatekey'"), keyBefore);
    EXPECT_EQ(second.value("SELECT val FROM xenon_config WHERE key = 'updatekey'"), "2026.12.2");
    EXPECT_TRUE(second.value("SELECT body FROM xenon_data WHERE id = 30279").contains("Corrected edition"));
    EXPECT_TRUE(second.search("Corrected edition").contains("Glycolysis - Metabolic Pathway"))
        << second.search("Corrected edition").join(", ").toStdString();
    EXPECT_TRUE(second.search("Heme - Biochemical Pathway").contains("Heme - Biochemical Pathway"))
        << "a new topic is found";
    EXPECT_TRUE(second.container.read(searchIndexProvider)->ready()) << "no search failed through the index";
    // The search index is an FTS5 table, which keeps one docsize row for each indexed document.
    // Equal counts mean that the topics the update added were indexed and that none is left over
    // from a removed one.
    EXPECT_EQ(second.value("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(second.value("SELECT count(*) FROM xenon_search_docsize"),
              second.value("SELECT count(*) FROM xenon_data"));

    // The index opened, an update's own statements still write nothing but the content.
    test::await(second.db->rawQuery("INSERT INTO xenon_note (text, date, data_id) VALUES ('mine', 0, 30279)"));
    // A mix of the schema, the reader's tables, the numbering and the search index's own tables.
    // The triggers may write to the index as topics change, but a statement that names those
    // tables itself is refused.
    for (const char *statement :
         {"UPDATE sqlite_master SET sql = sql", "DELETE FROM xenon_note", "UPDATE xenon_annotation SET text = 'x'",
          "UPDATE sqlite_sequence SET seq = 0", "CREATE TABLE planted (x)", "DROP TABLE xenon_search",
          "PRAGMA user_version = 1", "INSERT INTO xenon_search (xenon_search) VALUES ('delete-all')",
          "DELETE FROM xenon_search_data", "UPDATE xenon_search_state SET built_to = 0",
          "INSERT INTO xenon_words (rowid, body) VALUES (1, 'planted')"}) {
        SCOPED_TRACE(statement);
        try {
            // Passes the key "refused", which would replace the stored one if the statement were
            // applied, so the key check below notices it.
            test::await(second.db->runUpdate({statement}, "refused", {}));
            ADD_FAILURE() << "applied";
        } catch (const AppException &e) {
            // The reasons differ from statement to statement, so only the start is compared. It
            // still separates a refusal from a statement that was let through and then failed,
            // whose message begins "The update failed at statement".
            EXPECT_TRUE(e.message().startsWith("The update was refused: statement 1 of 1 "))
                << e.message().toStdString();
        }
        EXPECT_EQ(second.value("SELECT val FROM xenon_config WHERE key = 'updatekey'"), "2026.12.2");
        EXPECT_EQ(second.value("SELECT count(*) FROM xenon_note"), "1");
    }
    EXPECT_TRUE(second.search("Corrected edition").contains("Glycolysis - Metabolic Pathway")) << "the index is whole";
    EXPECT_EQ(second.value("SELECT count(*) FROM xenon_search_docsize"),
              second.value("SELECT count(*) FROM xenon_data"));
}

// The functions an update may call give the same content on every reader's machine; those that
// read the world outside, make data out of nothing or depend on the moment are refused.
TEST(Updates, AnUpdateMayCallTheFunctionsOfGivenValuesAndNoOthers)
{
    Updating u;
    // Each pair holds an expression and the text it must leave in the title. Date functions stand
    // in this list and in the refused one: they may be used on a given moment, but not on the
    // current one or in the local time zone.
    const std::pair<const char *, const char *> allowed[] = {
        {"date('2026-01-15', '+1 day')", "2026-01-16"},
        {"time('12:30:00', '+90 minutes')", "14:00:00"},
        {"datetime(1700000000, 'unixepoch')", "2023-11-14 22:13:20"},
        {"julianday('2000-01-01')", "2451544.5"},
        {"strftime('%Y/%m', '2026-03-04')", "2026/03"},
        {"unixepoch('1970-01-02')", "86400"},
        {"printf('%05d-%s', 42, 'x')", "00042-x"},
        {"format('%.2f', 3.14159)", "3.14"},
        {"hex('Kale')", "4B616C65"},
        {"quote('it''s')", "'it''s'"},
        {"instr('Kale', 'l')", "3"},
        {"char(75, 97)", "Ka"},
        {"unicode('K')", "75"},
        {"json('{ \"a\" : 1 }')", "{\"a\":1}"},
        {"json_extract('{\"a\": \"Kale\"}', '$.a')", "Kale"},
        {"json_object('a', 1)", "{\"a\":1}"},
        {"json_array(1, 'b')", "[1,\"b\"]"},
        {"json_set('{\"a\":1}', '$.b', 2)", "{\"a\":1,\"b\":2}"},
        {"json_array_length('[1,2,3]')", "3"},
        {"'{\"a\":\"x\"}' ->> '$.a'", "x"},
        {"(SELECT json_group_array(id) FROM xenon_data WHERE id = 6)", "[6]"},
        {"upper(replace(title, 'Kale', 'kale'))", "KALE"},
    };
    int n = 0;
    for (const auto &[call, result] : allowed) {
        SCOPED_TRACE(call);
        // A new key for each call, so finding it stored shows that this very update was committed
        // and not an earlier one.
        const QString key = QString("allowed-%1").arg(++n);
        test::await(u.f.db->runUpdate({QString("UPDATE xenon_data SET title = %1 WHERE id = 100").arg(call)}, key, {}));
        EXPECT_EQ(u.key(), key);
        // Read as text, so that numbers and strings are compared in the same way.
        EXPECT_EQ(test::await(u.f.db->rawQuery("SELECT CAST(title AS TEXT) AS t FROM xenon_data WHERE id = 100"))
                      .value(0)
                      .value("t")
                      .toString(),
                  QString::fromUtf8(result));
        // Puts the title back, because the last expression reads it: 'Kale' becomes 'kale' and
        // then 'KALE'. Without this it would start from the '[6]' left by the call before.
        test::await(u.f.db->runUpdate({"UPDATE xenon_data SET title = 'Kale' WHERE id = 100"}, key, {}));
    }

    // The second text is the end of the refusal message. An empty one marks a call that is not
    // refused but fails, because no function of that name exists.
    const std::pair<const char *, const char *> refused[] = {
        {"random()", "calls random(), which updates may not use"},
        {"randomblob(8)", "calls randomblob(), which updates may not use"},
        {"zeroblob(1000000)", "calls zeroblob(), which updates may not use"},
        {"load_extension('x')", "calls load_extension(), which updates may not use"},
        {"fts3_tokenizer('simple')", "calls fts3_tokenizer(), which updates may not use"},
        {"sqlite_version()", "calls sqlite_version(), which updates may not use"},
        {"changes()", "calls changes(), which updates may not use"},
        {"holds_text(body, 'x')", "calls holds_text(), which updates may not use"},
        {"CURRENT_TIMESTAMP", "calls current_timestamp(), which updates may not use"},
        {"date('now')", "asks for the current time or time zone, which updates may not use"},
        {"strftime('%s', 'NOW')", "asks for the current time or time zone, which updates may not use"},
        {"datetime('2026-01-01 12:00', 'localtime')",
         "asks for the current time or time zone, which updates may not use"},
        {"date()", "asks for the current time or time zone, which updates may not use"},
        {"(SELECT value FROM json_each('[1]'))", "would change more than the encyclopedia's content"},
        {"readfile('/etc/hostname')", ""}, // no such function here: it fails all the same
    };
    for (const auto &[call, reason] : refused) {
        SCOPED_TRACE(call);
        try {
            // The first statement is permitted and changes the kale text; the second holds the
            // refused call. That the old text is still there afterwards shows that the permitted
            // part was undone as well.
            test::await(u.f.db->runUpdate({"UPDATE xenon_data SET body = 'changed' WHERE id = 100",
                                           QString("UPDATE xenon_data SET title = %1 WHERE id = 100").arg(call)},
                                          "refused", {}));
            ADD_FAILURE() << "applied";
        } catch (const AppException &e) {
            if (*reason)
                EXPECT_EQ(e.message(), QString("The update was refused: statement 2 of 2 ") + reason);
            else
                EXPECT_TRUE(e.message().startsWith("The update failed at statement 2 of 2"))
                    << e.message().toStdString();
        }
        // n still holds the number of allowed calls, so this is the key of the last update that
        // was applied.
        EXPECT_EQ(u.key(), QString("allowed-%1").arg(n));
        EXPECT_EQ(u.kale(), "<p>Old kale.</p>");
    }
}

namespace {

// What a content database file holds, read with a connection of its own once the program has
// closed it.
QString readFile(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    // SQLite usually hands back a connection even when opening fails, so it is closed on this path
    // too; closing a null one does nothing.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return "not opened";
    }
    sqlite3_stmt *statement = nullptr;
    // Stays as it is if the query cannot be prepared or gives no row, so a failed read cannot pass
    // for an expected value such as "0" or "ok".
    QString value = "no row";
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    // Comes after the text was copied into the QString, because finalizing frees SQLite's own
    // copy, and before the close, which refuses while a statement is still open.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

} // namespace

// Closing the window ends the application's event loop. An update that runs then, with minutes
// still to go and a bound of its own far off, stops at once: nothing of it is kept, and the
// database closes as the program's objects go.
TEST(Updates, QuittingDuringALongUpdateStopsItAtOnceAndKeepsNothingOfIt)
{
    QTemporaryDir home;
    QString path, keyBefore;
    QElapsedTimer sinceQuit;
    // Holds the last position reported; -1 means none yet.
    int reached = -1;
    {
        // Lives only in this block, so the file is closed when readFile opens it below; the path
        // is copied out for that reason.
        auto db = test::openContentDatabase(test::buildAssetDirectory() + "/radon0.12", home.path());
        path = db->path();
        keyBefore = test::await(db->rawQuery("SELECT val FROM xenon_config WHERE key = 'updatekey'"))
                        .value(0)
                        .value("val")
                        .toString();
        // Each statement adds '~' to the titles of about one topic in 997. A single one that was
        // kept would leave titles ending in '~', which the count after the close would find.
        QStringList statements;
        for (int i = 0; i < 100000; ++i)
            statements << QString("UPDATE xenon_data SET title = title || '~' WHERE id % 997 = %1").arg(i % 997);
        UpdateLimits limits;
        // Far beyond the length of this test, so that if the update stops early, its own time
        // bound cannot be the cause.
        limits.time = std::chrono::minutes(10);
        // The task is kept and not awaited yet, because the test runs the application's event loop
        // itself, as the program does, while the update goes on.
        QCoro::Task<> running = db->runUpdate(
            statements, "after the long update", [&](int position, int) { reached = position; }, limits);

        QTimer quitter;
        quitter.setInterval(5);
        QObject::connect(&quitter, &QTimer::timeout, [&] {
            // Quits only when the update is well under way, and only once: the clock becomes valid
            // with the first quit, so later ticks cannot start it again.
            if (reached >= 2000 && !sinceQuit.isValid()) {
                sinceQuit.start();
                QCoreApplication::quit(); // as closing the last window does
            }
        });
        quitter.start();
        QTimer giveUp;
        giveUp.setSingleShot(true);
        // Leaves the loop with 1, where quit() leaves it with 0, so the check on exec() can tell
        // an update that never got far enough from a proper quit.
        QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        giveUp.start(60000);
        ASSERT_EQ(QCoreApplication::exec(), 0) << "the update reached no position worth quitting at";
        // Awaiting the task turns the event loop again, so both timers are stopped first; the
        // fallback could otherwise still fire.
        quitter.stop();
        giveUp.stop();
        try {
            test::await(std::move(running), 10000);
            ADD_FAILURE() << "the whole update ran";
        } catch (const AppException &e) {
            EXPECT_EQ(e.message(), "The update was stopped as the program closed, so none of it was kept");
        }
        // Positions count from 0, so 99999 would be the last of the 100000 statements.
        EXPECT_LT(reached, 99999);
    }
    // Read after the block, so the time covers stopping the update, undoing it and closing the
    // database.
    EXPECT_LT(sinceQuit.elapsed(), 5000) << "the update and the database ended within moments of the quit";
    EXPECT_EQ(readFile(path, "SELECT val FROM xenon_config WHERE key = 'updatekey'"), keyBefore);
    EXPECT_EQ(readFile(path, "SELECT count(*) FROM xenon_data WHERE title LIKE '%~'"), "0");
    EXPECT_EQ(readFile(path, "PRAGMA integrity_check"), "ok");
}

// SQLite reports a full disk and the update's own growth bound alike: the reader is told which.
TEST(Updates, AFullDiskIsToldApartFromTheUpdatesGrowthBound)
{
    test::SmallDisk disk(24);
    if (!disk.why.isEmpty())
        GTEST_SKIP() << disk.why.toStdString();
    auto db = test::openContentDatabase(test::buildAssetDirectory() + "/radon0.12", disk.path("home"));
    auto value = [&](const char *sql) { return test::await(db->rawQuery(sql)).value(0).values().value(0).toString(); };
    const QString keyBefore = value("SELECT val FROM xenon_config WHERE key = 'updatekey'");
    const QString bodyBefore = value("SELECT body FROM xenon_data WHERE id = 30279");
    // Turns the outcome into one text to compare: the message of the failure, or "applied". The
    // return type is spelled out because the two returns give different types.
    auto message = [&](const QStringList &statements, const UpdateLimits &limits) -> QString {
        try {
            test::await(db->runUpdate(statements, "next", {}, limits), 30000);
            return "applied";
        } catch (const AppException &e) {
            return e.message();
        }
    };
    const QStringList correction{"UPDATE xenon_data SET body = body || '<p>Corrected.</p>' WHERE id = 30279"};

    // Over the bound with room on the disk.
    UpdateLimits small;
    // The statement below adds 10 rows of 524288 characters each, about 5 MB, so it passes this
    // bound of 1 MB several times over while the disk still has room.
    small.growthBytes = 1 << 20;
    const QString growing =
        "WITH RECURSIVE s(v) AS (SELECT 'abcdefgh' UNION ALL SELECT v || v FROM s WHERE length(v) < 300000), "
        "n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10) "
        "INSERT INTO xenon_reference (title, body) SELECT 'x', (SELECT max(v) FROM s) FROM n";
    EXPECT_EQ(message({growing}, small), "The update is larger than this reader accepts: it would grow the "
                                         "encyclopedia by more than 1 MB, so none of it was kept");

    // A small correction on a full disk.
    ASSERT_TRUE(disk.fill());
    EXPECT_EQ(message(correction, {}), "The update could not be stored: the disk is full, so none of it was kept");
    // The failure on the full disk has to leave both the key and the text as they were read at the
    // start.
    EXPECT_EQ(value("SELECT val FROM xenon_config WHERE key = 'updatekey'"), keyBefore);
    EXPECT_EQ(value("SELECT body FROM xenon_data WHERE id = 30279"), bodyBefore);
    // Still over its bound on a full disk: the bound is what the reader can do nothing about.
    EXPECT_TRUE(message({growing}, small).startsWith("The update")) << "refused either way";

    // With room made, the same update applies.
    disk.makeRoom();
    // The same statement on the same connection as before: the earlier failures left the database
    // open and able to take an update.
    EXPECT_EQ(message(correction, {}), "applied");
    EXPECT_EQ(value("SELECT val FROM xenon_config WHERE key = 'updatekey'"), "next");
    EXPECT_TRUE(value("SELECT body FROM xenon_data WHERE id = 30279").endsWith("<p>Corrected.</p>"));
    EXPECT_EQ(value("PRAGMA integrity_check"), "ok");
}
