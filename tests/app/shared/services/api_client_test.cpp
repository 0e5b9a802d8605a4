// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/shared/services/api_client.h"
#include "app/shared/services/device_service.h"
#include "app/shared/services/local_storage.h"
#include "app/utils/env.h"
#include "support/fake_plugins.h"
#include "support/scripted_server.h"
#include "support/test_support.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qly;
using test::ScriptedServer;

namespace {

// Checks the HTTP client against servers on this machine, and how a device's identity is read and
// turned into the id that is sent. The client tests script a reply, await a request, then look at
// what the server received or at the message the failure became. The device lookup is an argument
// of ApiClient, so fixedDevice and noDevice replace it, and its id is expected in the Auth header.
// The device tests write machine id files to a temporary folder and use preferences held in
// memory.
QCoro::Task<Device> fixedDevice()
{
    co_return Device{"machine-1234", "bench", OS::linux};
}

QCoro::Task<Device> noDevice()
{
    throw std::runtime_error("no machine id");
    // Never reached, but a co_return makes this function a coroutine: the exception is then kept
    // in the task and thrown where it is awaited, not at the call.
    co_return Device{};
}

// Gives success a text of its own, so that a table can list successes and failures in one column.
// Only AppException is caught; another type of exception goes on to the test and fails it.
QString messageOf(QCoro::Task<ApiReply> task)
{
    try {
        test::await(std::move(task));
    } catch (const AppException &e) {
        return e.message();
    }
    return "no failure";
}

} // namespace

TEST(ApiClient, EveryRequestCarriesExactlyTheTwoHeadersAndJoinsItsAddress)
{
    ScriptedServer server;
    const quint16 port = server.start();
    ASSERT_NE(port, 0);
    // The base ends in a slash, and the paths below come both with and without a leading one; both
    // forms have to join with a single slash.
    ApiClient client(QUrl(QString("http://127.0.0.1:%1/api/").arg(port)), fixedDevice);
    // Starts before the first request, so the check at the end of the test covers what both
    // clients log at this level.
    test::LogCapture log(LogLevel::info);

    server.body = R"({"count": 3})";
    const ApiReply count = test::await(client.get("/updates/count/?r_key=k1"));
    EXPECT_EQ(count.statusCode, 200);
    EXPECT_EQ(count.data.toObject().value("count").toInt(), 3);
    QUrlQuery params;
    // Left unescaped, the & would end the value at "a b" and start a second parameter named c.
    params.addQueryItem("r_key", "a b&c");
    test::await(client.get("updates/", params));
    QJsonObject feedback{{"message", "Thanks \"a lot\" <3"}, {"email", "a@b.c"}};
    test::await(client.post("/contact/", feedback));

    ASSERT_EQ(server.received.size(), 3);
    EXPECT_EQ(server.received[0].pathAndQuery, "/api/updates/count/?r_key=k1") << "one slash at the seam";
    EXPECT_EQ(server.received[1].pathAndQuery, "/api/updates/?r_key=a b%26c") << "a value cannot add parameters";
    EXPECT_EQ(server.received[2].method, "POST");
    // Compared as parsed objects, so the order of keys and the spacing do not matter, while the
    // quotes and the < in the message must survive.
    EXPECT_EQ(QJsonDocument::fromJson(server.received[2].body).object(), feedback);
    EXPECT_EQ(server.received[2].header("Content-Type"), "application/json");
    for (const auto &request : server.received) {
        EXPECT_EQ(request.header("Auth"), "machine-1234");
        EXPECT_EQ(request.header("Source"), "Uqkfk oa");
        // Everything else is what any HTTP client sends.
        static const QByteArrayList standard{"host",       "connection",   "accept-encoding", "accept-language",
                                             "user-agent", "content-type", "content-length",  "auth",
                                             "source"};
        // Header names are case-insensitive in HTTP, hence the lower case. A header outside the
        // list fails the test, so a new one cannot slip in unnoticed.
        for (const auto &[name, value] : request.headers)
            EXPECT_TRUE(standard.contains(name.toLower())) << name.toStdString();
    }

    // The translation service's client: its key rides in the query, the headers are the same.
    QUrlQuery key;
    key.addQueryItem("key", "k-39-characters-long-key-0000000000000");
    ApiClient translate(QUrl(QString("http://127.0.0.1:%1/language/translate/v2").arg(port)), fixedDevice, key);
    // An empty path leaves the base address as it is: no slash is added between v2 and the query.
    test::await(translate.post("", QJsonObject{{"q", "Kale"}}));
    EXPECT_EQ(server.received.last().pathAndQuery, "/language/translate/v2?key=k-39-characters-long-key-0000000000000");
    EXPECT_EQ(server.received.last().header("Auth"), "machine-1234");
    EXPECT_FALSE(log.contains("k-39-characters")) << "the key never reaches the log";
}

TEST(ApiClient, FailuresBecomeMessagesForTheReader)
{
    ScriptedServer server;
    const quint16 port = server.start();
    ApiClient client(QUrl(QString("http://127.0.0.1:%1/api/").arg(port)), fixedDevice);
    // One scripted reply and the message it must lead to. A detail in the error object wins over
    // the wording for the status: the first 404 gives its detail, the second has only a code and
    // gives "Not found". A 200 whose body has the status "error" counts as a failure too, while an
    // array or an empty 204 is a success.
    struct Case {
        int status;
        QByteArray type;
        QByteArray body;
        QString message; // "no failure" for a success
    } cases[] = {
        {404, "application/json", R"({"error": {"detail": "No update under that key"}})", "No update under that key"},
        {404, "application/json", R"({"error": {"code": 7}})", "Not found"},
        {400, "text/plain", "bad", "Bad request"},
        {500, "text/html", "<h1>oops</h1>", "Internal server error"},
        {301, "text/plain", "", "Moved Permanently"},
        {418, "application/json", "{}", "Something went wrong"},
        {200, "application/json", R"({"status": "error", "message": "key expired"})", "Something went wrong"},
        {200, "application/json", R"({"status": "ok", "count": 1})", "no failure"},
        {200, "application/json", R"([1, 2])", "no failure"},
        {204, "text/plain", "", "no failure"},
    };
    test::LogCapture log;
    for (const Case &c : cases) {
        // All three fields are set on each pass, so nothing of the previous reply carries over.
        server.status = c.status;
        server.contentType = c.type;
        server.body = c.body;
        EXPECT_EQ(messageOf(client.get("/x/")), c.message) << c.status << " " << c.body.toStdString();
    }
    EXPECT_TRUE(log.contains("Error occured when making an http request"));

    // The reply's own message stays inside the kept transport error.
    server.status = 200;
    // The table ended with a 204 in plain text, so the whole reply is set again.
    server.contentType = "application/json";
    server.body = R"({"status": "error", "message": "key expired"})";
    // messageOf() would show only the general wording; the exception itself is needed to reach the
    // transport error inside it.
    try {
        test::await(client.get("/x/"));
        FAIL() << "no failure";
    } catch (const AppApiException &e) {
        EXPECT_EQ(e.error().category, TransportError::Category::badResponse);
        EXPECT_EQ(e.error().message, "key expired");
        ASSERT_TRUE(e.error().reply.has_value());
        EXPECT_EQ(e.error().reply->statusCode, 200);
    }

    // Nobody listens on the port any more.
    QTcpServer probe;
    // Port 0 lets the system pick a free port. Closing the listener afterwards leaves an address
    // that refuses connections.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    // Read before close(), because a server that is not listening reports port 0.
    const quint16 closed = probe.serverPort();
    probe.close();
    ApiClient nowhere(QUrl(QString("http://127.0.0.1:%1/api/").arg(closed)), fixedDevice);
    EXPECT_EQ(messageOf(nowhere.get("/x/")),
              "Connection to API server failed due to internet connection or server down");

    // A server that accepts the connection and never answers: the transfer time-out ends it.
    QTcpServer silent;
    // Nothing handles the connections made to this listener, so connecting works but no byte comes
    // back, and the 300 ms limit given below ends the wait.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    ApiClient stalled(QUrl(QString("http://127.0.0.1:%1/api/").arg(silent.serverPort())), fixedDevice, {},
                      std::chrono::milliseconds(300));
    EXPECT_EQ(messageOf(stalled.get("/x/")), "Receive timeout in connection with API server");

    // A machine that cannot be identified: the request fails at once instead of waiting.
    ApiClient anonymous(QUrl(QString("http://127.0.0.1:%1/api/").arg(closed)), noDevice);
    // The port is the closed one on purpose: had the request gone out, the message would be the
    // one about the connection. The different text shows that it stopped at the device lookup.
    EXPECT_EQ(messageOf(anonymous.get("/x/")), "Unknown error occured when making an http request");

    // The table of transport categories.
    using C = TransportError::Category;
    // Each category is given the same text, and only badResponse passes it on; the other seven
    // answer with fixed wording.
    const std::pair<C, QString> table[] = {
        {C::connectionTimeout, "Connection timeout with API server"},
        {C::sendTimeout, "Send timeout in connection with API server"},
        {C::receiveTimeout, "Receive timeout in connection with API server"},
        {C::badCertificate, "Unknown error"},
        {C::cancelled, "Request to API server was cancelled"},
        {C::connectionError, "Unknown error"},
        {C::badResponse, "its own message"},
        {C::unknown, "Connection to API server failed due to internet connection or server down"},
    };
    for (const auto &[category, message] : table)
        EXPECT_EQ(AppApiException::fromTransportError(TransportError{category, "its own message", std::nullopt}),
                  message);
}

namespace {
// A machine id file in `dir` holding `text`.
void writeMachineId(const QTemporaryDir &dir, const QByteArray &text)
{
    QFile id(dir.filePath("machine-id"));
    // ASSERT_TRUE leaves only this function, which must therefore return void; the calling test
    // runs on after a failure here.
    ASSERT_TRUE(id.open(QIODevice::WriteOnly));
    id.write(text);
}
} // namespace

TEST(DeviceService, TheMachineIsKnownByItsIdOnEachDesktop)
{
    QTemporaryDir dir;
    writeMachineId(dir, "  3f2a9c0e41d04b6c9e7f00aa11bb22cc \n");
    // The files are tried in order: the first does not exist, so the id comes from the second,
    // without the blanks and the line end around it.
    DeviceServiceLinuxImpl linuxDevice({dir.filePath("missing"), dir.filePath("machine-id")});
    const Device device = test::await(linuxDevice.getDevice());
    EXPECT_EQ(device.id, "3f2a9c0e41d04b6c9e7f00aa11bb22cc");
    EXPECT_EQ(device.platform, OS::linux);
    // Only the beginning is compared, since the name that follows depends on the machine.
    EXPECT_TRUE(device.toString().startsWith("Device(id: 3f2a9c0e41d04b6c9e7f00aa11bb22cc, name: "));
    DeviceServiceLinuxImpl none({dir.filePath("missing")});
    EXPECT_ANY_THROW(test::await(none.getDevice()));

    // The output may arrive in pieces: here the heading and the value are separate strings, in the
    // next check they share one. Padding and line ends are dropped in both.
    EXPECT_EQ(DeviceServiceWindowsImpl::getBiosID({"UUID                                  \r\r\n",
                                                   "4C4C4544-0038-3510-8052-B4C04F4E4B32  \r\r\n\r\r\n"}),
              "4C4C4544-0038-3510-8052-B4C04F4E4B32");
    EXPECT_EQ(DeviceServiceWindowsImpl::getBiosID({"UUID  \r\n4C4C4544-0038  \r\n"}), "4C4C4544-0038");
    // A heading with no value after it gives an empty id; the heading is recognised in lower case
    // too.
    EXPECT_EQ(DeviceServiceWindowsImpl::getBiosID({"uuid\r\n", " \r\n"}), "");

    try {
        deviceServiceFor("ios", nullptr);
        FAIL() << "no failure";
    } catch (const std::logic_error &e) {
        EXPECT_STREQ(e.what(), "Unsupported platform: ios");
    }
    EXPECT_NE(std::dynamic_pointer_cast<DeviceServiceLinuxImpl>(deviceServiceFor("linux", nullptr)), nullptr);
}

// The machine id never leaves the machine: requests carry an application-specific form of it, or,
// on a machine without one, a random id made once and kept.
TEST(DeviceService, WhatLeavesTheMachineIsAnApplicationIdNeverTheMachineId)
{
    QTemporaryDir dir;
    writeMachineId(dir, "3f2a9c0e41d04b6c9e7f00aa11bb22cc\n");
    auto preferences = std::make_shared<test::MemoryPreferences>();
    auto storage = std::make_shared<LocalStoragePrefsImpl>([preferences] { return preferences; });
    test::await(storage->init());
    // Each call builds a new container, as a new run of the program would, so no provider keeps
    // its earlier value. Only the storage is shared between calls, and an id that stays the same
    // must be derived again or read from there.
    auto deviceOn = [&](QStringList files) {
        ProviderContainer container(
            {deviceServiceProvider.overrideWithValue(std::make_shared<DeviceServiceLinuxImpl>(files)),
             localStorageProvider.overrideWithValue(storage)});
        return test::await(container.future(currentDeviceInfoProvider));
    };

    const Device known = deviceOn({dir.filePath("machine-id")});
    EXPECT_EQ(known.id, applicationDeviceId("3f2a9c0e41d04b6c9e7f00aa11bb22cc", deviceIdKey()));
    // SHA-256 gives 32 bytes, which are 64 hexadecimal digits. The random id further down has 32
    // characters, so the two kinds differ in length.
    EXPECT_EQ(known.id.size(), 64);
    EXPECT_FALSE(known.id.contains("3f2a9c0e")) << "the raw id is not sent";
    // HMAC-SHA256 as RFC 4231 gives it (test case 2), so the id is the standard construction.
    EXPECT_EQ(applicationDeviceId("what do ya want for nothing?", "Jefe"),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_EQ(deviceOn({dir.filePath("machine-id")}).id, known.id) << "the same on every run";

    // No machine id: a random one, kept in the preferences and used from then on.
    const Device none = deviceOn({dir.filePath("missing")});
    EXPECT_EQ(none.id.size(), 32);
    EXPECT_NE(none.id, known.id);
    EXPECT_EQ(deviceOn({dir.filePath("missing")}).id, none.id) << "kept";
    EXPECT_EQ(test::await(storage->get(LocalStorageKeys::deviceId)).toString(), none.id);
}
