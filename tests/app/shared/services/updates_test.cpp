#include "app/features/updates/updates_service.h"
#include "app/features/updates/updates_view.h"
#include "app/shared/services/api_client.h"
#include "app/shared/services/device_service.h"
#include "app/utils/event_bus.h"
#include "support/content_fixture.h"
#include "support/scripted_server.h"
#include "publisher_server/publisher.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qly;

namespace {

const QByteArray rows = R"sql(
INSERT INTO xenon_data (id, parent, title, body) VALUES (6, 0, 'Plant Foods', '<p>Plants</p>'), (100, 6, 'Kale', '<p>Old kale.</p>');
INSERT INTO xenon_note (text, date, data_id) VALUES ('mine', 0, 100);
UPDATE xenon_config SET val = 'k1&x=2' WHERE key = 'updatekey';
INSERT INTO xenon_config (key, val) SELECT 'updatekey', 'k1&x=2' WHERE NOT EXISTS (SELECT 1 FROM xenon_config WHERE key = 'updatekey');
)sql";

QCoro::Task<Device> device()
{
    co_return Device{"machine-1", "test", OS::linux};
}

QByteArray downloadReply(const QString &key, const QStringList &statements)
{
    return QJsonDocument(QJsonObject{{"key", key}, {"data", QJsonArray::fromStringList(statements)}}).toJson();
}

// A content database, a scripted publisher server, and everything that watches them.
struct Updating {
    test::ScriptedServer server;
    quint16 port = server.start();
    test::ContentFixture f{rows, {baseApiClientProvider.overrideWithValue(std::make_shared<ApiClient>(
                                     QUrl(QString("http://127.0.0.1:%1/api/").arg(port)), device))}};
    QStringList snackbars, messages;
    QList<double> progress;
    int updateEvents = 0;
    Subscription a, b;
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
                keep.push_back(e.message()->subscribe([this](const std::optional<QString> &m) { if (m) messages << *m; }));
                keep.push_back(e.progress()->subscribe([this](const std::optional<double> &p) { if (p) progress << *p; }));
            }
        });
        b = bus->on<UpdateEvent>([this](const UpdateEvent &) { ++updateEvents; });
    }
    QString key() { return test::await(f.db->rawQuery("SELECT val FROM xenon_config WHERE key = 'updatekey'")).value(0).value("val").toString(); }
    QString kale() { return test::await(f.db->rawQuery("SELECT body FROM xenon_data WHERE id = 100")).value(0).value("body").toString(); }
    int topics() { return static_cast<int>(test::await(f.db->rawQuery("SELECT id FROM xenon_data")).size()); }
    std::vector<Subscription> keep;
};

} // namespace

TEST(Updates, TheCountFollowsTheServerAndTheKeyTravelsAsAValue)
{
    Updating u;
    struct Case {
        QByteArray reply;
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
            Subscription watch = u.f.container.listen(updatesCountProvider, [&](const auto &v) { value = v; }, true);
            ASSERT_TRUE(test::waitUntil([&] { return !value.isLoading(); })) << c.reply.toStdString();
        }
        EXPECT_EQ(value.hasError(), c.fails) << c.reply.toStdString();
        if (!c.fails) {
            EXPECT_EQ(value.value(), c.count) << c.reply.toStdString();
        }
        test::settle();
    }
    u.server.reset = false;
    EXPECT_EQ(u.server.received.first().pathAndQuery, "/api/updates/count/?r_key=k1%26x%3D2")
        << "the stored key cannot add parameters";
    EXPECT_EQ(u.server.received.first().header("Source"), "Uqkfk oa");
}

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
    EXPECT_EQ(u.progress, (QList<double>{0, 0.25, 0.5, 0.75}));
    EXPECT_EQ(u.messages, (QStringList{"Downloading updates...", "Applying updates..."}));
    EXPECT_EQ(u.key(), "k2");
    EXPECT_EQ(u.kale(), "<p>New kale.</p>");
    EXPECT_EQ(u.topics(), 3);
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
         downloadReply("k3", {"UPDATE xenon_data SET body = 'x' WHERE id = 100", "INSERT INTO xenon_data (id, parent, title) VALUES (103, 6, 'A')",
                              "INSERT INTO no_such_table VALUES (1)", "DELETE FROM xenon_data", "UPDATE xenon_data SET title = 'y'"}),
         "*"},
        {"a statement touching the notes",
         downloadReply("k3", {"UPDATE xenon_data SET body = 'x' WHERE id = 100", "DELETE FROM xenon_note"}),
         "The update was refused: it would change more than the encyclopedia's content"},
        {"a statement reading the notes into the content",
         downloadReply("k3", {"UPDATE xenon_data SET body = (SELECT text FROM xenon_note) WHERE id = 100"}),
         "The update was refused: it would change more than the encyclopedia's content"},
        {"a trigger for later", downloadReply("k3", {"CREATE TRIGGER t AFTER UPDATE ON xenon_data BEGIN DELETE FROM xenon_note; END"}),
         "The update was refused: it would change more than the encyclopedia's content"},
        {"a pragma", downloadReply("k3", {"PRAGMA journal_mode = OFF"}),
         "The update was refused: it would change more than the encyclopedia's content"},
        {"an attached file", downloadReply("k3", {"ATTACH DATABASE '/tmp/x.db' AS x"}),
         "The update was refused: it would change more than the encyclopedia's content"},
        {"data holding a number", R"({"key": "k3", "data": [1]})", ""},
        {"no key", R"({"data": []})", ""},
        {"not JSON", "<html>oops</html>", ""},
        {"an empty body", "", ""},
        {"a 5 MB statement that fails", downloadReply("k3", {"UPDATE xenon_data SET body = 'x' WHERE id = 100",
                                                              "SELECT '" + QString(5 << 20, 'x') + "' FROM nowhere"}), "*"},
        {"a connection reset", downloadReply("k3", {"DELETE FROM xenon_data"}),
         "Connection to API server failed due to internet connection or server down", true},
    };
    for (const Case &c : cases) {
        u.snackbars.clear();
        u.server.bodies["/api/updates/download/"] = c.reply;
        u.server.reset = c.reset;
        EXPECT_ANY_THROW(test::await(updates->downloadUpdates())) << c.name;
        test::settle();
        EXPECT_EQ(u.key(), "k2") << c.name;
        EXPECT_EQ(u.kale(), "<p>New kale.</p>") << c.name;
        EXPECT_EQ(u.topics(), 3) << c.name;
        EXPECT_EQ(test::await(u.f.db->rawQuery("SELECT id FROM xenon_note")).size(), 1) << c.name;
        if (c.message == "*")
            EXPECT_EQ(u.snackbars.size(), 1) << c.name;
        else if (!c.message.isEmpty())
            EXPECT_EQ(u.snackbars, QStringList{c.message}) << c.name;
        else
            EXPECT_TRUE(u.snackbars.isEmpty()) << c.name;
    }
    u.server.reset = false;
    EXPECT_EQ(u.updateEvents, 1) << "no failed update told the lists anything";

    // An empty update changes only the key, and still refreshes the lists.
    u.server.bodies["/api/updates/download/"] = downloadReply("k4", {});
    test::await(updates->downloadUpdates());
    test::settle();
    EXPECT_EQ(u.key(), "k4");
    EXPECT_EQ(u.updateEvents, 2);

    // The panel's button starts the same command.
    UpdatesView panel(u.f.container);
    u.server.bodies["/api/updates/download/"] = downloadReply("k5", {});
    panel.button()->click();
    ASSERT_TRUE(test::waitUntil([&] { return u.key() == "k5"; }));
}

TEST(Updates, ThePublisherServerHandsOutTheStepsAfterAKeyAndKeepsFeedback)
{
    QTemporaryDir dir;
    QFile set(dir.filePath("updates.json"));
    ASSERT_TRUE(set.open(QIODevice::WriteOnly));
    set.write(R"json({"steps": [
        {"from": "k1&x=2", "to": "k2", "data": ["UPDATE xenon_data SET body = '<p>Corrected kale.</p>' WHERE id = 100"]},
        {"from": "k2", "to": "k3", "data": ["INSERT INTO xenon_data (id, parent, title, body) VALUES (101, 6, 'Cabbage', '<p>Head.</p>')"]}
    ]})json");
    set.close();
    publisher::PublisherServer server(publisher::readUpdateSet(set.fileName()), dir.filePath("feedback.jsonl"));
    const quint16 port = server.start(0);
    ASSERT_NE(port, 0);
    auto client = std::make_shared<ApiClient>(QUrl(QString("http://127.0.0.1:%1/api/").arg(port)), device);
    test::ContentFixture f(rows, {baseApiClientProvider.overrideWithValue(client)});

    AsyncValue<std::optional<int>> count;
    Subscription badge = f.container.listen(updatesCountProvider, [&](const auto &v) { count = v; }, true);
    ASSERT_TRUE(test::waitUntil([&] { return count.hasValue(); }));
    EXPECT_EQ(count.value(), 2) << "two steps wait after the stored key";
    test::await(f.container.read(updatesControllerProvider)->downloadUpdates());
    ASSERT_TRUE(test::waitUntil([&] { return count.hasValue() && count.value() == 0; })) << "asked again after the update";
    const DbRows kale = test::await(f.db->rawQuery("SELECT body FROM xenon_data WHERE id = 100"));
    EXPECT_EQ(kale.value(0).value("body").toString(), "<p>Corrected kale.</p>");
    EXPECT_EQ(test::await(f.db->rawQuery("SELECT val FROM xenon_config WHERE key = 'updatekey'")).value(0).value("val").toString(), "k3");

    // Feedback is kept, exactly as sent.
    const QJsonObject feedback{{"r_name", "Ada \"A\" <b>"}, {"r_from", "ada@example.org"}, {"r_subject", "Kale"}, {"r_body", "Line 1\nLine 2 🌿"}};
    test::await(client->post("/contact/", feedback));
    QFile kept(dir.filePath("feedback.jsonl"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QJsonObject line = QJsonDocument::fromJson(kept.readLine()).object();
    for (const QString &field : feedback.keys())
        EXPECT_EQ(line.value(field), feedback.value(field)) << field.toStdString();
    EXPECT_EQ(line.value("device").toString(), "machine-1");

    // What it refuses.
    struct Case {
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
        const auto [status, body] = server.answer(c.method, c.path, c.key, c.auth, c.source, c.body);
        EXPECT_EQ(status, c.status) << c.path.toStdString();
        EXPECT_TRUE(body.value("error").toObject().value("detail").isString()) << c.path.toStdString();
    }
}
