// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

// The three loopback servers (the publisher's, the translation server, the print page server)
// against other processes of the machine: connections that trickle or say nothing, requests under
// another name or without the reader's program's headers, a device spending its feedback share.

#include "app/features/topic/print_page_server.h"
#include "app/shared/services/api_client.h"
#include "app/shared/services/device_service.h"
#include "app/shared/services/translation_service.h"
#include "app/utils/exception.h"
#include "publisher_server/publisher.h"
#include "support/test_support.h"
#include "translation_server/translator.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <memory>
#include <vector>

using namespace qly;

namespace {

QCoro::Task<Device> readerDevice()
{
    co_return Device{"reader-device", "test", OS::linux};
}

QCoro::Task<Device> spenderDevice()
{
    co_return Device{"spender", "test", OS::linux};
}

// Room for over a thousand sockets of our own in this process.
void allowManyDescriptors()
{
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 8192);
    setrlimit(RLIMIT_NOFILE, &limit);
}

// A server program of the project, running as the reader runs it: in a process of its own, with
// the descriptor limit a desktop session gives (1024).
class ServerProcess {
public:
    ServerProcess(const QString &program, QStringList arguments)
    {
        m_process.setChildProcessModifier([] {
            rlimit limit{1024, 1024};
            setrlimit(RLIMIT_NOFILE, &limit);
        });
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(program, arguments << QStringLiteral("--port") << QStringLiteral("0"));
        static const QRegularExpression listening(QStringLiteral(R"(listening on 127\.0\.0\.1:(\d+))"));
        QByteArray printed;
        QDeadlineTimer deadline(20000);
        while (port == 0 && !deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
            m_process.waitForReadyRead(100);
            printed += m_process.readAllStandardOutput();
            const QRegularExpressionMatch m = listening.match(QString::fromUtf8(printed));
            if (m.hasMatch())
                port = static_cast<quint16>(m.captured(1).toUInt());
        }
    }
    ~ServerProcess()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }

    // The descriptors the server holds now.
    int descriptors() const
    {
        return static_cast<int>(
            QDir(QStringLiteral("/proc/%1/fd").arg(m_process.processId())).entryList(QDir::Files | QDir::System).size());
    }

    quint16 port = 0;

private:
    QProcess m_process;
};

// Connections that each send a request head a byte at a time and never finish it, as long as
// they live and the server keeps them.
class Dribblers {
public:
    Dribblers(quint16 port, int count, int everyMs)
    {
        // In batches the server's accept queue holds: beyond it the kernel would leave some
        // connections half made for seconds, open to us and unknown to the server.
        for (int i = 0; i < count; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->connectToHost(QHostAddress::LocalHost, port);
            m_sockets.push_back(std::move(socket));
            if (i % 32 == 31)
                test::waitUntil([this] { return connecting() == 0; }, 10000);
        }
        QObject::connect(&m_drip, &QTimer::timeout, [this] {
            for (const auto &socket : m_sockets) {
                if (socket->state() != QAbstractSocket::ConnectedState)
                    continue;
                socket->write(socket->property("started").toBool() ? "X" : "GET / HTTP/1.1\r\nX-Slow: ");
                socket->setProperty("started", true);
            }
        });
        m_drip.start(everyMs);
        // Every connection either made or turned away, in a bounded time.
        test::waitUntil([this] { return connecting() == 0; }, 30000);
    }
    int connecting() const
    {
        return static_cast<int>(std::count_if(m_sockets.begin(), m_sockets.end(), [](const auto &s) {
            return s->state() == QAbstractSocket::ConnectingState || s->state() == QAbstractSocket::HostLookupState;
        }));
    }
    int connected() const
    {
        return static_cast<int>(std::count_if(m_sockets.begin(), m_sockets.end(), [](const auto &s) {
            return s->state() == QAbstractSocket::ConnectedState;
        }));
    }

private:
    std::vector<std::unique_ptr<QTcpSocket>> m_sockets;
    QTimer m_drip;
};

// Connections that send nothing at all.
std::vector<std::unique_ptr<QTcpSocket>> silentConnections(quint16 port, int count)
{
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (int i = 0; i < count; ++i) {
        sockets.push_back(std::make_unique<QTcpSocket>());
        sockets.back()->connectToHost(QHostAddress::LocalHost, port);
    }
    test::waitUntil(
        [&] {
            return std::none_of(sockets.begin(), sockets.end(),
                                [](const auto &s) { return s->state() == QAbstractSocket::ConnectingState; });
        },
        30000);
    return sockets;
}

int statusOf(QCoro::Task<ApiReply> task)
{
    try {
        return test::await(std::move(task), 20000).statusCode;
    } catch (const AppApiException &e) {
        return e.error().reply ? e.error().reply->statusCode : 0;
    } catch (...) {
        return 0;
    }
}

// One raw request on a fresh connection: the answer's status code, or 0 for none.
int rawStatus(quint16 port, const QByteArray &request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(3000))
        return 0;
    socket.write(request);
    QByteArray answer;
    QDeadlineTimer deadline(5000);
    while (!answer.contains("\r\n") && !deadline.hasExpired() && socket.state() == QAbstractSocket::ConnectedState) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        socket.waitForReadyRead(5);
        answer += socket.readAll();
    }
    answer += socket.readAll();
    return answer.startsWith("HTTP/1.1 ") ? answer.mid(9, 3).toInt() : 0;
}

const QByteArray caller = "Auth: reader-device\r\nSource: Uqkfk oa\r\n";

QString writeUpdateSet(const QTemporaryDir &dir)
{
    QFile set(dir.filePath("updates.json"));
    set.open(QIODevice::WriteOnly);
    set.write(R"({"steps": [{"from": "k1", "to": "k2", "data": ["UPDATE xenon_data SET body = '' WHERE id = 0"]}]})");
    return set.fileName();
}

QByteArray translationBody(const QString &target, const QString &text)
{
    return QJsonDocument(QJsonObject{{"q", text}, {"source", "en"}, {"target", target}, {"format", "html"}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

// Over a thousand connections that each trickle a byte now and then, against each server as the
// reader runs it (its own process, 1024 descriptors): the server keeps only a few of them, and the
// reader's program, through its own API client, is answered meanwhile.
TEST(LoopbackServers, AThousandTricklingConnectionsLeaveTheReadersRequestsAnswered)
{
    allowManyDescriptors();
    QTemporaryDir dir;
    ServerProcess publisherProcess(QStringLiteral(QLY_PUBLISHER_SERVER),
                                   {"--updates", writeUpdateSet(dir), "--feedback", dir.filePath("feedback.jsonl")});
    ServerProcess translationProcess(QStringLiteral(QLY_TRANSLATION_SERVER), {});
    ASSERT_NE(publisherProcess.port, 0);
    ASSERT_NE(translationProcess.port, 0);

    const struct {
        const char *name;
        quint16 port;
        std::function<QCoro::Task<ApiReply>(ApiClient &)> request;
        QString path;
    } servers[] = {
        {"publisher", publisherProcess.port, [](ApiClient &c) { return c.get("/updates/count/?r_key=k1"); }, "/api/"},
        {"translation", translationProcess.port,
         [](ApiClient &c) { return c.post({}, QJsonDocument::fromJson(translationBody("en", "<p>Kale</p>")).object()); },
         "/language/translate/v2"},
    };
    for (const auto &server : servers) {
        Dribblers dribblers(server.port, 1020, 500);
        EXPECT_EQ(dribblers.connecting(), 0) << server.name;
        ApiClient client(QUrl(QString("http://127.0.0.1:%1%2").arg(server.port).arg(server.path)), readerDevice, {},
                         std::chrono::seconds(15));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(statusOf(server.request(client)), 200) << server.name << ", request " << i;
        // Connections the kernel completed before the server took them look open here until it has.
        EXPECT_TRUE(
            test::waitUntil([&] { return dribblers.connected() <= LoopbackConnections::defaultMaxConnections; }, 20000))
            << server.name << ": " << dribblers.connected() << " still held";
        // Its own files, the engines' pipes, and no more connections than its cap.
        const ServerProcess &process = server.port == publisherProcess.port ? publisherProcess : translationProcess;
        EXPECT_LE(process.descriptors(), LoopbackConnections::defaultMaxConnections + 40) << server.name;
    }

    // The print page server lives in the reader's program: all its servers together hold as few.
    PrintPageServer print([] { return QStringLiteral("<html>the page</html>"); });
    print.start(0);
    Dribblers dribblers(print.port(), 1020, 500);
    QNetworkAccessManager browser;
    browser.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest page(QUrl(QString("http://127.0.0.1:%1/").arg(print.port())));
    page.setTransferTimeout(15000);
    QNetworkReply *reply = browser.get(page);
    ASSERT_TRUE(test::waitUntil([&] { return reply->isFinished(); }, 20000));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_EQ(reply->readAll(), "<html>the page</html>");
    reply->deleteLater();
    EXPECT_TRUE(test::waitUntil([&] { return dribblers.connected() <= PrintPageServer::maxConnections; }, 20000))
        << dribblers.connected() << " still held";
    EXPECT_LE(PrintPageServer::heldConnections(), PrintPageServer::maxConnections);
}

// Connections that say nothing take no descriptors a translation needs: with as many open as
// would leave the server just room for the reader's connection, a real translation (the engine,
// its filters and their pipes) is still answered.
TEST(LoopbackServers, SilentConnectionsDoNotMakeTranslationsFail)
{
    if (!translation::TranslationServer().available().contains("es"))
        GTEST_SKIP() << "the English-Spanish pair is not installed (scripts/install-deps.sh installs it)";
    allowManyDescriptors();
    ServerProcess server(QStringLiteral(QLY_TRANSLATION_SERVER), {});
    ASSERT_NE(server.port, 0);
    auto client = std::make_shared<ApiClient>(
        QUrl(QString("http://127.0.0.1:%1/language/translate/v2").arg(server.port)), readerDevice, QUrlQuery{},
        std::chrono::seconds(30));
    GoogleTranslateServiceImpl service(client);
    const auto spanish = [&](const QString &text) {
        try {
            return test::await(service.translate("es", text), 40000);
        } catch (...) {
            return "failed: " + errorText(std::current_exception());
        }
    };
    // Once answered, the engines have started and hold their pipes.
    EXPECT_TRUE(spanish("<p>The liver filters the blood.</p>").contains(QString::fromUtf8("hígado")));

    const auto silent = silentConnections(server.port, std::max(1000, 1024 - server.descriptors() - 3));
    for (const auto &[text, word] : {std::pair{"<p>The liver filters the blood.</p>", "hígado"},
                                     std::pair{"<p>Kale is a green vegetable.</p>", "verde"}}) {
        const QString translated = spanish(text);
        EXPECT_TRUE(translated.contains(QString::fromUtf8(word))) << translated.toStdString();
    }
}

// However its bytes trickle in, a request's head (and its body) must have arrived within the
// server's deadline; then the connection is closed.
TEST(LoopbackServers, ARequestHasADeadlineThatTricklingDoesNotExtend)
{
    QTemporaryDir dir;
    publisher::PublisherServer publisherServer({}, dir.filePath("feedback.jsonl"));
    translation::TranslationServer translationServer;
    PrintPageServer printServer([] { return QStringLiteral("page"); }, 600);
    const quint16 publisherPort = publisherServer.start(0, 600);
    const quint16 translationPort = translationServer.start(0, 600);
    printServer.start(0);
    const auto host = [](quint16 port) { return "Host: 127.0.0.1:" + QByteArray::number(port) + "\r\n"; };
    const QByteArray body = "Content-Type: application/json\r\nContent-Length: 1000\r\n\r\n{\"q\": \"";
    const struct {
        const char *name;
        quint16 port;
        QByteArray start; // then one byte every 50 ms
    } cases[] = {
        {"the publisher's head", publisherPort,
         "GET /api/updates/count/ HTTP/1.1\r\n" + host(publisherPort) + "X-Slow: "},
        {"the publisher's body", publisherPort, "POST /api/contact/ HTTP/1.1\r\n" + host(publisherPort) + caller + body},
        {"a translation's head", translationPort,
         "POST /language/translate/v2 HTTP/1.1\r\n" + host(translationPort) + "X-Slow: "},
        {"a translation's body", translationPort,
         "POST /language/translate/v2 HTTP/1.1\r\n" + host(translationPort) + caller + body},
        {"the print page's head", printServer.port(), "GET / HTTP/1.1\r\n" + host(printServer.port()) + "X-Slow: "},
    };
    for (const auto &c : cases) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, c.port);
        ASSERT_TRUE(socket.waitForConnected(3000)) << c.name;
        socket.write(c.start);
        QElapsedTimer open;
        open.start();
        QTimer drip;
        QObject::connect(&drip, &QTimer::timeout, [&] { socket.write("a"); });
        drip.start(50);
        EXPECT_TRUE(test::waitUntil([&] { return socket.state() != QAbstractSocket::ConnectedState; }, 5000)) << c.name;
        EXPECT_GE(open.elapsed(), 400) << c.name << ": the deadline, not some other refusal, closed it";
    }

    // A request that arrives in time is answered as always.
    EXPECT_EQ(rawStatus(publisherPort,
                        "GET /api/updates/count/?r_key=k HTTP/1.1\r\n" + host(publisherPort) + caller + "\r\n"),
              404);
}

// Each server answers only under its own loopback address: another name (a web page that had its
// own name point at 127.0.0.1), another port, or no name at all gets a refusal and nothing else.
TEST(LoopbackServers, OnlyTheServersOwnLoopbackAddressIsAnswered)
{
    QTemporaryDir dir;
    publisher::PublisherServer publisherServer(publisher::readUpdateSet(writeUpdateSet(dir)),
                                               dir.filePath("feedback.jsonl"));
    translation::TranslationServer translationServer;
    PrintPageServer printServer([] { return QStringLiteral("page"); });
    printServer.start(0);
    const struct {
        const char *name;
        quint16 port;
        QByteArray request; // before the Host field
    } servers[] = {
        {"publisher", publisherServer.start(0), "GET /api/updates/count/?r_key=k1 HTTP/1.1\r\n" + caller},
        {"translation", translationServer.start(0), "GET /language/translate/v2/languages HTTP/1.1\r\n" + caller},
        {"print page", printServer.port(), "GET / HTTP/1.1\r\n"},
    };
    for (const auto &server : servers) {
        ASSERT_NE(server.port, 0) << server.name;
        const QByteArray port = QByteArray::number(server.port);
        const QByteArray otherPort = QByteArray::number(server.port == 65535 ? 1 : server.port + 1);
        const struct {
            QByteArray host;
            bool answered;
        } hosts[] = {
            {"Host: 127.0.0.1:" + port + "\r\n", true},
            {"Host: localhost:" + port + "\r\n", true},
            {"Host: LocalHost:" + port + "\r\n", true},
            {"Host: reader.evil.example:" + port + "\r\n", false},
            {"Host: 127.0.0.1.evil.example:" + port + "\r\n", false},
            {"Host: 127.0.0.1:" + otherPort + "\r\n", false},
            {"Host: 127.0.0.1\r\n", false},
            {"Host: [::1]:" + port + "\r\n", false}, // not listened on
            {"Host: 127.0.0.1:" + port + "@evil.example\r\n", false},
            {"", false},
        };
        for (const auto &h : hosts) {
            const int status = rawStatus(server.port, server.request + h.host + "\r\n");
            if (h.answered)
                EXPECT_EQ(status, 200) << server.name << " under " << h.host.toStdString();
            else
                EXPECT_EQ(status, 421) << server.name << " under " << h.host.toStdString();
        }
    }

    // The reader's own clients, under each name they may use.
    for (const QString &name : {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")}) {
        ApiClient publisherClient(QUrl(QString("http://%1:%2/api/").arg(name).arg(servers[0].port)), readerDevice);
        EXPECT_EQ(statusOf(publisherClient.get("/updates/count/?r_key=k1")), 200) << name.toStdString();
        ApiClient translationClient(QUrl(QString("http://%1:%2/language/translate/v2").arg(name).arg(servers[1].port)),
                                    readerDevice);
        EXPECT_EQ(statusOf(translationClient.post({}, QJsonDocument::fromJson(translationBody("en", "x")).object())), 200)
            << name.toStdString();
    }
}

// The translation server answers only the reader's program, known by the same two headers as at
// the publisher's server.
TEST(LoopbackServers, TheTranslationServerAnswersOnlyTheReadersProgram)
{
    translation::TranslationServer server;
    const quint16 port = server.start(0);
    ASSERT_NE(port, 0);
    const QByteArray body = translationBody("en", "<p>Kale</p>");
    const QByteArray head = "POST /language/translate/v2 HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                            "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
                            "\r\n";
    const struct {
        const char *name;
        QByteArray headers;
        int status;
    } cases[] = {
        {"both headers", "Auth: reader-device\r\nSource: Uqkfk oa\r\n", 200},
        {"neither", "", 401},
        {"no device", "Source: Uqkfk oa\r\n", 401},
        {"an empty device", "Auth:  \r\nSource: Uqkfk oa\r\n", 401},
        {"no source", "Auth: reader-device\r\n", 401},
        {"another source", "Auth: reader-device\r\nSource: someone else\r\n", 401},
    };
    for (const auto &c : cases)
        EXPECT_EQ(rawStatus(port, head + c.headers + "\r\n" + body), c.status) << c.name;
    EXPECT_EQ(rawStatus(port, "GET /language/translate/v2/languages HTTP/1.1\r\nHost: 127.0.0.1:" +
                                  QByteArray::number(port) + "\r\n\r\n"),
              401);

    // A plain HTTP client without them is told why; the reader's program is answered.
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest bare(QUrl(QString("http://127.0.0.1:%1/language/translate/v2").arg(port)));
    bare.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply *refused = network.post(bare, body);
    ASSERT_TRUE(test::waitUntil([&] { return refused->isFinished(); }, 10000));
    EXPECT_EQ(refused->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);
    EXPECT_TRUE(
        QJsonDocument::fromJson(refused->readAll()).object().value("error").toObject().value("detail").isString());
    refused->deleteLater();
    auto client = std::make_shared<ApiClient>(QUrl(QString("http://127.0.0.1:%1/language/translate/v2").arg(port)),
                                              readerDevice);
    EXPECT_EQ(test::await(GoogleTranslateServiceImpl(client).translate("en", "<p>Kale</p>")), "<p>Kale</p>");
    EXPECT_EQ(statusOf(client->post({}, QJsonDocument::fromJson(body).object())), 200);
}

// Each device has its own share of the day's feedback: one that spends its share (or any number of
// made-up device ids) leaves the reader's feedback going through.
TEST(LoopbackServers, OneDeviceSpendingItsFeedbackShareLeavesAnothersWhole)
{
    QTemporaryDir dir;
    publisher::PublisherServer server({}, dir.filePath("feedback.jsonl"));
    const quint16 port = server.start(0);
    ASSERT_NE(port, 0);
    const QUrl base(QString("http://127.0.0.1:%1/api/").arg(port));
    ApiClient spender(base, spenderDevice);
    ApiClient reader(base, readerDevice);
    const auto message = [](int size) {
        return QJsonObject{{"r_name", "A B"},
                           {"r_from", "a@example.org"},
                           {"r_subject", "Feedback from A B"},
                           {"r_body", QString(size, 'm')}};
    };

    int spent = 0;
    while (spent < 20 && statusOf(spender.post("/contact/", message(60000))) == 200)
        ++spent;
    EXPECT_LT(spent, 20) << "the spender's share ends";
    try {
        test::await(spender.post("/contact/", message(30000)));
        ADD_FAILURE() << "the spender's share is spent";
    } catch (const AppApiException &e) {
        EXPECT_TRUE(e.message().contains("today")) << e.message().toStdString();
    }
    EXPECT_EQ(statusOf(reader.post("/contact/", message(200))), 200) << "the reader's share is whole";

    // Made-up ids, far more than are counted one by one: the reader's share is still whole.
    const QByteArray small = QJsonDocument(message(100)).toJson(QJsonDocument::Compact);
    for (std::size_t i = 0; i < publisher::PublisherServer::maxDevicesPerDay + 100; ++i)
        server.answer("POST", "/api/contact/", {}, "made-up-" + QByteArray::number(qulonglong(i)), "Uqkfk oa", small);
    EXPECT_EQ(statusOf(reader.post("/contact/", message(200))), 200);

    QFile kept(dir.filePath("feedback.jsonl"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    int fromReader = 0;
    while (!kept.atEnd())
        fromReader += QJsonDocument::fromJson(kept.readLine()).object().value("device").toString() == "reader-device";
    EXPECT_EQ(fromReader, 2);
}
