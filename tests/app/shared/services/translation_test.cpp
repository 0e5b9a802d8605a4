// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/shared/services/api_client.h"
#include "app/shared/services/asset_loader.h"
#include "app/shared/services/device_service.h"
#include "app/shared/services/translation_service.h"
#include "support/content_fixture.h"
#include "support/scripted_server.h"
#include "support/test_support.h"
#include "translation_server/translator.h"
#include "publisher_server/publisher.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace qly;

namespace {

QCoro::Task<Device> device()
{
    co_return Device{"machine-1", "test", OS::linux};
}

QString failureOf(QCoro::Task<QString> task)
{
    try {
        test::await(std::move(task));
    } catch (...) {
        return errorText(std::current_exception());
    }
    return "no failure";
}

// The markup a translation must keep: every tag with its attributes, in order.
QStringList tagsOf(const QString &html)
{
    static const QRegularExpression tag(R"(<[^>]+>)");
    QStringList tags;
    for (auto it = tag.globalMatch(html); it.hasNext();)
        tags << it.next().captured();
    return tags;
}

QStringList matches(const QString &html, const QString &pattern)
{
    QStringList found;
    for (auto it = QRegularExpression(pattern).globalMatch(html); it.hasNext();)
        found << it.next().captured();
    return found;
}

} // namespace

TEST(Translation, TheLanguageListIsReadLineByLineAndABadLineFailsIt)
{
    struct Case {
        const char *name;
        QByteArray file;
        QList<Translation> expected; // empty: the list fails
    } cases[] = {
        {"two languages in file order", "Spanish;es\nEnglish;en", {{"Spanish", "es"}, {"English", "en"}}},
        {"blanks and carriage returns trimmed", "  Spanish;es \r\nEnglish;en\r", {{"Spanish", "es"}, {"English", "en"}}},
        {"further fields ignored", "Spanish;es;extra", {{"Spanish", "es"}}},
        {"an empty last line", "Spanish;es\nEnglish;en\n", {}},
        {"a line without a semicolon", "Spanish;es\nEnglish\n", {}},
        {"an empty file", "", {}},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        QFile file(dir.filePath("language.csv"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.file);
        file.close();
        AssetsTranslationServiceImpl service(std::make_shared<AssetLoader>(dir.path()));
        if (c.expected.isEmpty()) {
            EXPECT_THROW(test::await(service.getTranslations()), std::exception) << c.name;
        } else {
            EXPECT_EQ(test::await(service.getTranslations()), c.expected) << c.name;
        }
    }

    // The shipped list: English to go back to, the offered languages after it.
    AssetsTranslationServiceImpl shipped(std::make_shared<AssetLoader>(test::buildAssetDirectory()));
    const QList<Translation> languages = test::await(shipped.getTranslations());
    EXPECT_GT(languages.size(), 50);
    EXPECT_TRUE(languages.contains(Translation{"English", "en"}));
    EXPECT_TRUE(languages.contains(Translation{"Spanish", "es"}));
}

TEST(Translation, TheCallPostsTheTextAndReadsTheRepliesShapes)
{
    test::ScriptedServer server;
    const quint16 port = server.start();
    QUrlQuery key;
    key.addQueryItem("key", "k+1&x");
    auto client = std::make_shared<ApiClient>(QUrl(QString("http://127.0.0.1:%1/language/translate/v2").arg(port)),
                                              device, key);
    GoogleTranslateServiceImpl service(client);

    // English is the text itself, without a request.
    EXPECT_EQ(test::await(service.translate("en", "<p>Kale</p>")), "<p>Kale</p>");
    EXPECT_TRUE(server.received.isEmpty());

    struct Case {
        const char *name;
        int status;
        QByteArray reply;
        QString result; // the text back, or
        bool fails;     // a failure
    } cases[] = {
        {"a translation", 200,
         R"({"data": {"translations": [{"translatedText": "<p>Col</p>"}, {"translatedText": "no"}]}})", "<p>Col</p>",
         false},
        {"no data", 200, R"({"other": 1})", "<p>Kale</p>", false},
        {"data not a map", 200, R"({"data": [1]})", "<p>Kale</p>", false},
        {"translations not a list", 200, R"({"data": {"translations": "x"}})", "<p>Kale</p>", false},
        {"a list", 200, R"([1, 2])", "<p>Kale</p>", false},
        {"an element without a text", 200, R"({"data": {"translations": [{}]}})", "<p>Kale</p>", false},
        {"an empty list", 200, R"({"data": {"translations": []}})", "", true},
        {"a text that is a number", 200, R"({"data": {"translations": [{"translatedText": 7}]}})", "", true},
        {"an element that is a text", 200, R"({"data": {"translations": ["<p>Col</p>"]}})", "", true},
        {"an element that is null", 200, R"({"data": {"translations": [null]}})", "", true},
        {"a refusal", 400, R"({"error": {"detail": "Translation into \"xx\" is not available"}})", "", true},
    };
    for (const Case &c : cases) {
        server.status = c.status;
        server.body = c.reply;
        if (c.fails) {
            EXPECT_NE(failureOf(service.translate("es", "<p>Kale</p>")), "no failure") << c.name;
        } else {
            EXPECT_EQ(test::await(service.translate("es", "<p>Kale</p>")), c.result) << c.name;
        }
    }
    server.status = 400;
    server.body = R"({"error": {"detail": "Translation into \"xx\" is not available"}})";
    EXPECT_EQ(failureOf(service.translate("xx", "<p>Kale</p>")), "Translation into \"xx\" is not available");

    // What went out: a POST to the endpoint itself with the key as a value, the four fields, and
    // no headers of our own beyond the two.
    const auto &sent = server.received.first();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.pathAndQuery.toStdString(), "/language/translate/v2?key=k%2B1%26x");
    EXPECT_EQ(QJsonDocument::fromJson(sent.body).object(),
              (QJsonObject{{"q", "<p>Kale</p>"}, {"source", "en"}, {"target", "es"}, {"format", "html"}}));
    EXPECT_EQ(sent.header("Auth"), "machine-1");
    EXPECT_EQ(sent.header("Source"), "Uqkfk oa");
}

// The local service translates a real topic with Apertium and keeps its markup.
TEST(Translation, TheLocalServiceTranslatesARealTopicAndKeepsItsMarkup)
{
    translation::TranslationServer server;
    if (!server.available().contains("es"))
        GTEST_SKIP() << "the English-Spanish pair is not installed (scripts/install-deps.sh installs it)";
    const quint16 port = server.start(0);
    ASSERT_NE(port, 0);
    auto client = std::make_shared<ApiClient>(QUrl(QString("http://127.0.0.1:%1/language/translate/v2").arg(port)),
                                              device);
    GoogleTranslateServiceImpl service(client);

    test::ShippedContent c;
    const QString glycolysis =
        test::await(c.db->rawQuery("SELECT body FROM xenon_data WHERE id = 30279")).value(0).value("body").toString();
    ASSERT_TRUE(glycolysis.contains("bullet_green"));
    const QString spanish = test::await(service.translate("es", glycolysis));
    EXPECT_NE(spanish, glycolysis);
    EXPECT_TRUE(spanish.contains("Glucosa") || spanish.contains("glucosa")) << spanish.left(400).toStdString();
    EXPECT_EQ(matches(spanish, R"(<a [^>]*>)"), matches(glycolysis, R"(<a [^>]*>)")) << "every link, in order";
    EXPECT_EQ(matches(spanish, R"(<a href="#ref\d+">\[\d+\]</a>)"),
              matches(glycolysis, R"(<a href="#ref\d+">\[\d+\]</a>)"))
        << "every citation anchor with its number";
    EXPECT_EQ(matches(spanish, R"(<span class="bullet_\w+">&nbsp;</span>)"),
              matches(glycolysis, R"(<span class="bullet_\w+">&nbsp;</span>)"))
        << "every bullet";
    QString text = spanish;
    text.remove(QRegularExpression("<[^>]*>"));
    EXPECT_FALSE(text.contains(QRegularExpression(R"((^|\s)[*#@]\w)"))) << "no unknown-word marks";

    // Awkward text: quotes, ampersands, other scripts, a picture, comments (one posing as the
    // service's own placeholder), and a large page.
    const QString awkward =
        R"(<p class="zmrbullet1"><span class="bullet_red">&nbsp;</span>The "green" leaves &amp; stems of <i>kale</i> taste of café — 緑.</p>)"
        R"(<p><img src="Images/leaf.png"/>Kale is a cabbage.<a href="#ref2">[2]</a><!-- kept --><!--qly:0--></p>)";
    const QString translated = test::await(service.translate("es", awkward));
    EXPECT_EQ(tagsOf(translated), tagsOf(awkward)) << translated.toStdString();
    EXPECT_TRUE(translated.contains("緑"));
    EXPECT_TRUE(translated.contains("&amp;"));
    QString large;
    while (large.size() < 100'000)
        large += awkward;
    EXPECT_EQ(tagsOf(test::await(service.translate("es", large))), tagsOf(large));

    // What it refuses, each with a reason the reader can read.
    EXPECT_TRUE(failureOf(service.translate("xx", "<p>Kale</p>")).contains("not available on this machine"));
    EXPECT_TRUE(failureOf(service.translate("es", QString(5 << 20, 'a'))).contains("too long"));
    const auto [status, body] = server.answer("GET", {});
    EXPECT_EQ(status, 405);
    EXPECT_EQ(server.answer("POST", "not json").first, 400);
}

using qly::translation::Protected;
using qly::translation::protectMarkup;
using qly::translation::restoreMarkup;

namespace {

// The pattern the markup protection first used: a second, independent statement of what is set
// aside, to compare the linear scanner against on inputs where it runs fast.
Protected byPattern(const QString &html)
{
    static const QRegularExpression kept(
        QStringLiteral(R"(<!--.*?-->)"
                       R"(|<(span|b|i|u|a|p|div|s|mark)\b[^>]*>(?:\s|&nbsp;|&#160;|&#xa0;|\x{00A0})*</\1\s*>)"
                       R"(|<a\b[^>]*\bhref\s*=\s*["']#[^"']*["'][^>]*>[^<]*</a\s*>)"
                       R"(|<img\b[^>]*>)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    Protected result;
    qsizetype at = 0;
    for (auto it = kept.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        result.text += QStringView(html).mid(at, m.capturedStart() - at);
        result.text += QStringLiteral("<!--qly:%1-->").arg(result.pieces.size());
        result.pieces << m.captured();
        at = m.capturedEnd();
    }
    result.text += QStringView(html).mid(at);
    return result;
}

} // namespace

// The markup protection agrees with the pattern on pages made of the pieces real topics hold, and
// takes time in proportion to the page on the shapes that made the pattern backtrack. (Where they
// differ is on purpose: a tag ends at the first ">" with no "<" before it; the pattern let an
// opening tag run across other tags, which is what made it backtrack.)
TEST(Translation, MarkupIsSetAsideInOneLinearPassAsThePatternWould)
{
    const QStringList pieces{"<span class=\"bullet_green\">&nbsp;</span>",
                             "<span> </span>",
                             "<b>bold</b>",
                             "<p>text</p>",
                             "<a href=\"#ref1\">[1]</a>",
                             "<a href='#x' class=\"r\">[2]</a>",
                             "<a href=\"101\">Kale</a>",
                             "<img src=\"Images/x.png\"/>",
                             "<IMG SRC=a>",
                             "<!-- note -->",
                             "<!--",
                             "-->",
                             "<div>\n</div >",
                             "<mark>&#160;</MARK>",
                             "plain words ",
                             ">",
                             " & ",
                             "</a>",
                             "<i>&nbsp;</i>",
                             "<span-x> </span-x>",
                             "<u>&NBSP;</u>",
                             "<s></s>"};
    quint32 seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 3000; ++round) {
        QString html;
        const int count = static_cast<int>(next() % 12);
        for (int i = 0; i < count; ++i)
            html += pieces.at(static_cast<int>(next() % pieces.size()));
        const Protected scanned = protectMarkup(html);
        const Protected expected = byPattern(html);
        ASSERT_EQ(scanned.pieces, expected.pieces) << html.toStdString();
        ASSERT_EQ(scanned.text, expected.text) << html.toStdString();
        ASSERT_EQ(restoreMarkup(scanned.text, scanned.pieces), html);
    }

    // The shapes that took the pattern minutes: 2 MB each, answered at once.
    for (const QString &unit : {QStringLiteral("<a "), QStringLiteral("<!--"), QStringLiteral("<span>"),
                                QStringLiteral("<a href=\"#"), QStringLiteral("<img")}) {
        QString html;
        while (html.size() < (1 << 20))
            html += unit;
        html += ">";
        const Protected scanned = protectMarkup(html);
        EXPECT_EQ(restoreMarkup(scanned.text, scanned.pieces), html) << unit.toStdString();
    }
}

namespace {

// One raw request on a fresh connection: the answer's status line (or what went wrong).
QByteArray statusOf(quint16 port, const QByteArray &request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(3000))
        return "no connection";
    socket.write(request);
    QByteArray answer;
    QDeadlineTimer deadline(5000);
    while (!answer.contains("\r\n") && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        socket.waitForReadyRead(5);
        answer += socket.readAll();
        if (socket.state() != QAbstractSocket::ConnectedState)
            break;
    }
    answer += socket.readAll();
    return answer.left(answer.indexOf("\r\n"));
}

} // namespace

// The two local API servers answer only what the reader's program sends: a web page's request
// (Origin, a form's text/plain), an unannounced or oversized body and an oversized head are
// refused from the head, before the body is read.
TEST(LocalServers, RefuseWhatTheReadersProgramNeverSendsBeforeReadingABody)
{
    QTemporaryDir dir;
    publisher::PublisherServer publisherServer({}, dir.filePath("feedback.jsonl"));
    translation::TranslationServer translationServer;
    const quint16 ports[] = {publisherServer.start(0), translationServer.start(0)};
    for (const quint16 port : ports) {
        ASSERT_NE(port, 0);
        const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
        const struct {
            const char *name;
            QByteArray request;
            QByteArray status;
        } cases[] = {
            {"a web page's form",
             "POST /api/contact/ HTTP/1.1\r\n" + host + "Content-Type: text/plain\r\nContent-Length: 3\r\n\r\nx=1",
             "HTTP/1.1 415 Unsupported Media Type"},
            {"a web page's request",
             "POST /api/contact/ HTTP/1.1\r\n" + host +
                 "Origin: https://evil.example\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}",
             "HTTP/1.1 403 Forbidden"},
            {"a chunked body",
             "POST / HTTP/1.1\r\n" + host +
                 "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n",
             "HTTP/1.1 411 Length Required"},
            {"200 MB announced",
             "POST / HTTP/1.1\r\n" + host + "Content-Type: application/json\r\nContent-Length: 209715200\r\n\r\n" +
                 QByteArray(1 << 20, ' '),
             "HTTP/1.1 413 Content Too Large"},
            {"a head over 16 KB", "GET / HTTP/1.1\r\nX-Long: " + QByteArray(20000, 'a') + "\r\n\r\n",
             "HTTP/1.1 431 Request Header Fields Too Large"},
        };
        for (const auto &c : cases)
            EXPECT_EQ(statusOf(port, c.request), c.status) << c.name << " on " << port;
    }

    // A 200 MB body sent after its head: the server drops what it reads and keeps nothing.
    const qint64 before = test::residentKb();
    QTcpSocket big;
    big.connectToHost(QHostAddress::LocalHost, ports[1]);
    ASSERT_TRUE(big.waitForConnected(3000));
    big.write(
        "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: 209715200\r\n\r\n");
    test::sendUntilClosed(big, 200);
    EXPECT_NE(big.state(), QAbstractSocket::ConnectedState) << "closed long before 200 MB";
    EXPECT_LT(test::residentKb() - before, 5 * 1024) << "nothing of the body was kept";

    // Feedback: a message over 64 KB is refused; each device's share of the day is bounded too,
    // and one device spending its own leaves another's whole.
    EXPECT_EQ(
        statusOf(
            ports[0],
            "POST /api/contact/ HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n"),
        "HTTP/1.1 413 Content Too Large");
    const QByteArray message = QJsonDocument(QJsonObject{{"r_name", "A"},
                                                         {"r_from", "a@example.org"},
                                                         {"r_subject", "S"},
                                                         {"r_body", QString(60000, 'b')}})
                                   .toJson(QJsonDocument::Compact);
    int kept = 0;
    for (int i = 0; i < 200; ++i) {
        const auto [status, reply] = publisherServer.answer("POST", "/api/contact/", {}, "device", "Uqkfk oa", message);
        if (status != 200) {
            EXPECT_EQ(status, 413);
            EXPECT_TRUE(reply.value("error").toObject().value("detail").toString().contains("today"));
            break;
        }
        ++kept;
    }
    EXPECT_GE(kept, 2);
    EXPECT_LE(QFileInfo(dir.filePath("feedback.jsonl")).size(),
              publisher::PublisherServer::maxFeedbackBytesPerDevicePerDay);
    EXPECT_EQ(publisherServer.answer("POST", "/api/contact/", {}, "another device", "Uqkfk oa", message).first, 200);
}

// Each language pair works on its own thread: a short page into Catalan is answered while a long
// one into Spanish is still being translated; and a request past its time budget gets a 503.
TEST(LocalServers, ALongTranslationHoldsBackNoOtherLanguageAndHasABudget)
{
    translation::TranslationServer server;
    if (!server.available().contains("es") || !server.available().contains("ca"))
        GTEST_SKIP()
            << "the English-Spanish and English-Catalan pairs are not installed (scripts/install-deps.sh installs them)";
    const quint16 port = server.start(0);
    ASSERT_NE(port, 0);
    QString page;
    while (page.size() < 400'000)
        page += "<p>The liver filters the blood and stores iron; kale and spinach are rich in vitamin K.</p>";
    auto post = [&](QNetworkAccessManager &network, const QString &target, const QString &text) {
        QNetworkRequest request(QUrl(QString("http://127.0.0.1:%1/language/translate/v2").arg(port)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        request.setRawHeader("Auth", "machine-1");
        request.setRawHeader("Source", "Uqkfk oa");
        return network.post(
            request, QJsonDocument(QJsonObject{{"q", text}, {"source", "en"}, {"target", target}, {"format", "html"}})
                         .toJson(QJsonDocument::Compact));
    };
    QNetworkAccessManager network;
    QNetworkReply *large = post(network, "es", page);
    test::settle(2);
    QNetworkReply *small = post(network, "ca", "<p>Kale</p>");
    ASSERT_TRUE(test::waitUntil([&] { return small->isFinished(); }, 30000));
    EXPECT_FALSE(large->isFinished()) << "the Catalan page did not wait for the Spanish one";
    EXPECT_EQ(small->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    ASSERT_TRUE(test::waitUntil([&] { return large->isFinished(); }, 50000));
    EXPECT_EQ(large->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    large->deleteLater();
    small->deleteLater();

    // The shapes that made the old markup protection backtrack for minutes: each answered within
    // its budget (no 503), and a short page meanwhile does not wait for them.
    for (const int size : {100 << 10, 1 << 20, 1900 << 10}) {
        QString hostile;
        while (hostile.size() < size)
            hostile += "<a ";
        hostile += ">";
        QNetworkReply *shape = post(network, "es", hostile);
        test::settle(2);
        QNetworkReply *meanwhile = post(network, "ca", "<p>Kale</p>");
        ASSERT_TRUE(test::waitUntil([&] { return shape->isFinished() && meanwhile->isFinished(); }, 40000)) << size;
        EXPECT_EQ(shape->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200) << size;
        EXPECT_EQ(meanwhile->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200) << size;
        shape->deleteLater();
        meanwhile->deleteLater();
    }

    translation::TranslationServer hurried("/usr/share/apertium/modes", 2 << 20, 200);
    const auto [status, reply] = hurried.answer("POST",
                                                QJsonDocument(QJsonObject{{"q", page}, {"target", "es"}}).toJson());
    EXPECT_EQ(status, 503);
    EXPECT_TRUE(reply.value("error").toObject().value("detail").toString().contains("took longer")) << status;
    const auto [after, answer] = hurried.answer(
        "POST", QJsonDocument(QJsonObject{{"q", "<p>Kale</p>"}, {"target", "es"}}).toJson());
    EXPECT_NE(after, 0) << "the pair answers again after a stopped request";
}
