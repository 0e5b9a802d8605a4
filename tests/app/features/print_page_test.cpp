// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/features/topic/print_page_server.h"
#include "app/features/annotations/annotations_service.h"
#include "app/features/home/home_controller.h"
#include "app/features/topic/topic_controller.h"
#include "app/features/topic/topic_service.h"
#include "app/features/topic/topic_view.h"
#include "app/shared/services/asset_loader.h"
#include "app/shared/services/plugin_providers.h"
#include "app/utils/navigation_event.h"
#include "app/utils/event_bus.h"
#include "support/content_fixture.h"
#include "support/snackbars.h"
#include "support/workspace_screen.h"

#include "app/features/home/home_view_navigator_body.h"
#include "app/features/home/tab_controller.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qly;

namespace {

// Exercises the local HTTP server that hands a topic's print page to the browser, from raw
// requests on a socket up to a click on Print in the full workspace. One helper goes through Qt's
// HTTP client; the other writes the bytes itself, so that malformed requests can be sent. Both
// keep the event loop turning while they wait, which lets a server in the test's own thread
// answer. The controller tests follow printAvaibility from loading to an address or an error, with
// printPort() beside it.
const QByteArray rows = R"sql(
INSERT INTO xenon_data (id, parent, title, body) VALUES
 (6, 0, 'Plant Foods', '<p>Plants</p>'),
 (100, 6, 'Kale', '<p>Kale is a <a href="101">cabbage</a>.</p><div class="ref-container"><ol><li>WordNet</li></ol></div>');
)sql";

// What is kept of a response after its QNetworkReply is gone. Qt reports HTTP statuses from 400 up
// as errors too, so NoError means that the page itself came.
struct Reply {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray contentType;
    QByteArray body;
};

// A real HTTP request, waited for.
Reply fetch(const QString &url, const QByteArray &method = "GET")
{
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy); // loopback, whatever the environment says
    QNetworkRequest request{QUrl(url)};
    // A transfer that stalls is aborted after 10 s. An aborted reply still emits finished, so the
    // loop below cannot hang on a silent server.
    request.setTransferTimeout(10000);
    QNetworkReply *reply = manager.sendCustomRequest(request, method,
                                                     method == "POST" ? QByteArray("x=1") : QByteArray());
    // The reply finishes from the event loop and not inside the send, so connecting to finished
    // after sending misses nothing.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Reply result{reply->error(), reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->readAll()};
    // The reply is a child of the local manager and goes with it at the latest, so what the caller
    // needs has to be copied out before this point.
    reply->deleteLater();
    return result;
}

// One raw request on a fresh connection: what came back before the server closed it.
QByteArray exchange(quint16 port, const QByteArray &request, int waitMs = 5000)
{
    // Written byte for byte, without Qt's HTTP client, which would add its own Host header and
    // could not send a broken request line.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(waitMs))
        return "no connection";
    socket.write(request);
    QByteArray answer;
    // The connect above and the reading below get waitMs each, so one call can take about twice
    // that: up to 10 s with the default of 5000.
    QDeadlineTimer deadline(waitMs);
    // The server's close ends the wait. If it kept the connection open, the loop would run to the
    // deadline and still return what had arrived.
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        // waitForReadyRead serves this socket alone. Without processEvents a server living in the
        // same thread would not get to accept the connection or answer it.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        socket.waitForReadyRead(5);
        answer += socket.readAll();
    }
    // The last bytes can arrive together with the close, which ends the loop before they are read
    // there.
    answer += socket.readAll();
    return answer;
}

} // namespace

// Only the reader's browser, asking for the page under the address the program opened, gets it:
// everything else is refused from the request's head, before any body is read.
TEST(PrintPage, OnlyAPlainRequestForThePageUnderItsOwnAddressIsAnswered)
{
    // Counts how often the server asks for a page. The number also goes into the page's text.
    int composed = 0;
    PrintPageServer server([&] { return QString("<html>page %1</html>").arg(++composed); });
    // Port 0 lets the system pick a free one, so the real number is known only after the start and
    // has to be read back for the Host headers.
    server.start(0);
    const quint16 port = server.port();
    const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
    // status is compared with the start of the answer; page says whether the composed text may be
    // in it. HEAD is the case where the two part: 200, but no page.
    const struct {
        const char *name;
        QByteArray request;
        QByteArray status;
        bool page;
    } cases[] = {
        {"the page", "GET / HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 200 OK", true},
        {"under localhost", "GET /?print=1 HTTP/1.1\r\nHost: localhost:" + QByteArray::number(port) + "\r\n\r\n",
         "HTTP/1.1 200 OK", true},
        {"HEAD sends no body", "HEAD / HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 200 OK", false},
        {"a foreign name (DNS rebinding)",
         "GET / HTTP/1.1\r\nHost: reader.evil.example:" + QByteArray::number(port) + "\r\n\r\n",
         "HTTP/1.1 421 Misdirected Request", false},
        {"no name", "GET / HTTP/1.1\r\n\r\n", "HTTP/1.1 421 Misdirected Request", false},
        {"a web page asking", "GET / HTTP/1.1\r\n" + host + "Origin: https://evil.example\r\n\r\n",
         "HTTP/1.1 403 Forbidden", false},
        {"another method", "DELETE / HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 405 Method Not Allowed", false},
        {"another path", "GET /etc/passwd HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 404 Not Found", false},
        {"a 200 MB body announced",
         "POST / HTTP/1.1\r\n" + host + "Content-Length: 209715200\r\n\r\n" + QByteArray(65536, 'x'),
         "HTTP/1.1 413 Content Too Large", false},
        {"a chunked body", "POST / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n",
         "HTTP/1.1 413 Content Too Large", false},
        {"not HTTP", "hello there\r\n\r\n", "HTTP/1.1 400 Bad Request", false},
        {"a head over 16 KB", "GET / HTTP/1.1\r\nX-Long: " + QByteArray(20000, 'a'),
         "HTTP/1.1 431 Request Header Fields Too Large", false},
    };
    for (const auto &c : cases) {
        // A fresh connection for each case, so a refusal cannot affect the request after it.
        const QByteArray answer = exchange(port, c.request);
        EXPECT_TRUE(answer.startsWith(c.status)) << c.name << ": " << answer.left(80).toStdString();
        EXPECT_EQ(answer.contains("<html>page"), c.page) << c.name;
    }
    // The two GETs answered with 200 and the HEAD make 3. The other nine cases are refused without
    // the composer being called.
    EXPECT_EQ(composed, 3) << "composed for each page asked for (HEAD too), never for a refusal";

    // 200 MB sent after an announcing head: refused at once, and nothing of it is kept.
    const qint64 before = test::residentKb();
    QTcpSocket big;
    big.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(big.waitForConnected(3000));
    // 209715200 is 200 * 1024 * 1024. The head is complete, so the server can decide before the
    // first byte of the body.
    big.write("POST / HTTP/1.1\r\n" + host + "Content-Length: 209715200\r\n\r\n");
    test::sendUntilClosed(big, 200);
    EXPECT_NE(big.state(), QAbstractSocket::ConnectedState) << "closed long before 200 MB";
    // 5 * 1024 KB is 5 MB, a fortieth of what was announced, which leaves room for ordinary
    // buffers but not for a stored body.
    EXPECT_LT(test::residentKb() - before, 5 * 1024);
    // The server still answers after the refusal, and a HEAD tells the length of the page it
    // leaves out. This composes a fourth page, so it has to come after the count of 3 is checked.
    EXPECT_TRUE(exchange(port, "HEAD / HTTP/1.1\r\n" + host + "\r\n").contains("Content-Length: "));

    // A connection that says nothing is closed.
    PrintPageServer quick([] { return QString("x"); }, 200);
    // The client below sends nothing and does not close, so the connection can end only from the
    // server's side. The 3 s of waiting leave ample room above the 200 given to the constructor.
    quick.start(0);
    QTcpSocket idle;
    idle.connectToHost(QHostAddress::LocalHost, quick.port());
    ASSERT_TRUE(idle.waitForConnected(2000));
    EXPECT_TRUE(test::waitUntil([&] { return idle.state() == QAbstractSocket::UnconnectedState; }, 3000));
}

// Follows one server through its life: started for a shown view, kept while that view is hidden,
// gone once the view is destroyed. The inner block is what ends the view, so the checks after it
// must stay outside.
TEST(PrintPage, TheLoadedTopicIsServedOnLoopbackUntilItsControllerGoes)
{
    // Stands in for the system's browser: the addresses to open are collected in a list, and the
    // test fetches the page itself.
    auto launcher = std::make_shared<test::RecordingUrlLauncher>();
    auto registry = std::make_shared<PluginRegistry>();
    registry->registerPlugin(PluginRegistry::urlLauncher, launcher);
    test::ContentFixture f(rows, {pluginRegistryProvider.overrideWithValue(registry)});
    test::LogCapture log;
    // Declared outside the block because they are used again after the view and its controller are
    // gone.
    QString address;
    std::optional<quint16> port;
    {
        TopicView view(f.container, 100);
        view.resize(800, 500);
        // Showing the view is what gets the server started. For a topic that no view shows,
        // printAvaibility stays at loading and the wait below would run out.
        view.show();
        // A reference into something that goes with the view, so it must not be used after the
        // block.
        TopicController &controller = view.controller();
        ASSERT_TRUE(test::waitUntil([&] { return controller.state().printAvaibility.hasValue(); }));
        address = controller.state().printAvaibility.value();
        port = controller.printPort();
        ASSERT_TRUE(port.has_value());
        EXPECT_EQ(address, QString("http://127.0.0.1:%1").arg(*port));
        // The same range that the busy-port test searches for ports to occupy.
        EXPECT_GE(*port, 8000);
        EXPECT_LE(*port, 8999);
        EXPECT_TRUE(log.contains("Server started at " + address));

        // The bare address, the root path and a query string all have to lead to the same page.
        for (const QString &path : {QString(), QString("/"), QString("/?from=menu")}) {
            const Reply reply = fetch(address + path);
            ASSERT_EQ(reply.error, QNetworkReply::NoError) << path.toStdString();
            EXPECT_EQ(reply.contentType, "text/html; charset=utf-8");
            const QString page = QString::fromUtf8(reply.body);
            // The style hides .ref-container, so the WordNet list in the row's body is not printed
            // although it belongs to the topic.
            EXPECT_TRUE(page.startsWith("<html><title>Kale</title><style>.ref-container{display: none;}"))
                << path.toStdString();
            // The body goes into the page as stored, its links included: href="101" is not
            // rewritten.
            EXPECT_TRUE(page.contains(
                R"(<h1 class="main-title">Kale</h1><div class="watermark"><p>Kale is a <a href="101">cabbage</a>.</p>)"));
            EXPECT_TRUE(page.contains(QString("&copy; %1 ").arg(QDate::currentDate().year())));
            // The page opens the print dialog by itself and tries to close its window after 10000
            // ms, so the reader has nothing to press in the browser.
            EXPECT_TRUE(page.endsWith("<script>window.print();setTimeout(window.close, 10000);</script></body></html>"));
        }
        EXPECT_FALSE(log.contains("print page request")) << "requests are not logged as warnings";
        // A 1 MB address gets the page or a clean refusal, and the server goes on serving.
        const Reply huge = fetch(address + "/" + QString(1 << 20, QChar('a')));
        // 1 << 20 is 1,048,576 characters, far above the 16 KB allowed for a head. Either outcome
        // passes here; what counts is that the next request is answered.
        EXPECT_TRUE(huge.error != QNetworkReply::NoError || huge.body.startsWith("<html><title>Kale</title>"));
        EXPECT_EQ(fetch(address).error, QNetworkReply::NoError);

        // The toolbar's Print opens the address in the browser.
        ASSERT_TRUE(test::waitUntil([&] { return view.toolbar() && view.toolbar()->item("Print")->isEnabled(); }));
        view.toolbar()->item("Print")->click();
        ASSERT_TRUE(test::waitUntil([&] { return !launcher->opened.isEmpty(); }));
        // Comparing the whole list also shows that one click opened one address, not two.
        EXPECT_EQ(launcher->opened, QList<QUrl>{QUrl(address)});

        // Hidden (another tab chosen), the topic still serves at the same address, as shown again.
        view.hide();
        // Hiding must not stop the server: the browser may ask for the page after the reader has
        // moved on.
        EXPECT_EQ(controller.printPort(), port);
        EXPECT_EQ(fetch(address).error, QNetworkReply::NoError);
        view.show();
        test::settle();
        // A restart on another port would change the address and break a page already open in the
        // browser.
        EXPECT_EQ(controller.state().printAvaibility.value(), address);
        EXPECT_EQ(fetch(address).error, QNetworkReply::NoError);
    }
    // The tab closed: its view went, the controller with it, and the port with that.
    test::settle();
    // The settle above lets pending deletions run first. Without it the server could still be
    // listening here.
    EXPECT_NE(fetch(address).error, QNetworkReply::NoError);
    // A failed fetch alone could also come from a server that is silent. Binding the same port
    // shows that its socket is really closed.
    QTcpServer again;
    EXPECT_TRUE(again.listen(QHostAddress::LocalHost, *port)) << "the port is free again";
}

// The topic and its printing are separate parts of the state, and this test holds them apart: the
// print start fails while the text stays loaded.
TEST(PrintPage, AServerThatCannotStartLeavesTheTopicReadableAndPrintExplains)
{
    // No style sheet to put into the page: the start fails.
    QTemporaryDir empty;
    // The asset loader is pointed at an empty directory. The directory is declared before the
    // fixture and so outlives it.
    test::ContentFixture f(rows, {assetLoaderProvider.overrideWithValue(std::make_shared<AssetLoader>(empty.path()))});
    QStringList snackbars;
    Subscription messages = test::recordSnackbars(f.container, snackbars);
    test::LogCapture log;
    auto controller = f.container.read(topicControllerProvider(100));
    // There is no view here, so the test itself listens to the provider, with a callback that does
    // nothing, for as long as it uses the controller.
    Subscription keep = f.container.listen(topicControllerProvider(100), [](const auto &) {});
    ASSERT_TRUE(test::waitUntil([&] { return controller->state().topic.hasValue(); }));
    // Loading is also the state before a start has been tried. Whoever waits for it to end must
    // first show the topic or call print().
    EXPECT_TRUE(controller->state().printAvaibility.isLoading()) << "no view shows it: nothing is served";
    EXPECT_FALSE(controller->printPort().has_value());
    // Print starts the server, whose start fails.
    EXPECT_EQ(test::failureMessage(controller->print()), "Unknown error occured");
    // The failure reaches the caller of print() and is kept in the state as well, so a view that
    // reads the state later can still tell it.
    ASSERT_TRUE(controller->state().printAvaibility.hasError());
    EXPECT_TRUE(controller->state().topic.hasValue()) << "the topic stays loaded";
    EXPECT_EQ(errorText(controller->state().printAvaibility.error()), "Unknown error occured");
    EXPECT_TRUE(log.contains("init TopicController"));
    // The message travels to the snackbar separately from the result of print(), so it has to be
    // waited for.
    ASSERT_TRUE(test::waitUntil([&] { return !snackbars.isEmpty(); }));
    EXPECT_EQ(snackbars.last(), "Unknown error occured");
}

TEST(PrintPage, AFailureToServeIsToldAsThePlatformSaysIt)
{
    // NetworkError gets a fixed sentence whatever its text; another socket error shows its own
    // text; an empty text falls back to the general one. The last case shows that the text of an
    // exception other than ListenFailure, here "no style sheet", is not shown to the reader.
    const std::pair<std::exception_ptr, QString> cases[] = {
        {std::make_exception_ptr(ListenFailure(QAbstractSocket::NetworkError, "Network unreachable")), "No internet"},
        {std::make_exception_ptr(ListenFailure(QAbstractSocket::SocketAccessError, "The address is protected")),
         "The address is protected"},
        {std::make_exception_ptr(ListenFailure(QAbstractSocket::UnknownSocketError, "")), "Unknown error occured"},
        {std::make_exception_ptr(std::runtime_error("no style sheet")), "Unknown error occured"},
    };
    for (const auto &[failure, message] : cases)
        EXPECT_EQ(printFailureMessage(failure), message);
    // A real refusal of the platform: a port another program holds.
    QTcpServer holder;
    // The system picks the port and the holder keeps it, so the start below is certain to meet a
    // busy port.
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    PrintPageServer server([] { return QString(); });
    try {
        // start() reports a refusal by throwing. If it returns, the test fails on the next line
        // instead of passing unnoticed.
        server.start(holder.serverPort());
        ADD_FAILURE() << "the port was free";
    } catch (...) {
        EXPECT_EQ(printFailureMessage(std::current_exception()), "The bound address is already in use");
    }
}

// The choice of ports is scripted through Printing::nextPort, so the number of tries can be
// counted instead of being left to chance.
TEST(PrintPage, ABusyPortMovesTheServerToAnotherAndOnlyManyBusyOnesStopIt)
{
    test::ContentFixture f(rows);
    // Two ports of the range held by another program.
    QTcpServer first, second;
    quint16 busy[2] = {0, 0};
    // A failed listen leaves the server object free to try the next port, so ports that are taken
    // already are skipped. second comes into use once first holds one.
    for (quint16 port = 8000, found = 0; port < 9000 && found < 2; ++port) {
        QTcpServer &holder = found == 0 ? first : second;
        if (holder.listen(QHostAddress::LocalHost, port))
            busy[found++] = port;
    }
    // The array fills in order, so a second entry that is not 0 means that both ports are held.
    ASSERT_NE(busy[1], 0);
    // Builds the controller by hand instead of reading it from the provider, since the port source
    // has to be replaced. The home controller is a null pointer, as this test does not navigate.
    auto controllerWith = [&](std::function<quint16()> ports) {
        TopicController::Printing printing;
        printing.assets = f.container.read(assetLoaderProvider);
        printing.publisherDomain = "example.org";
        printing.nextPort = std::move(ports);
        auto controller = std::make_shared<TopicController>(
            100, f.container.read(eventBusProvider), f.container.read(topicServiceProvider),
            f.container.read(annotationsServiceProvider), [] { return std::shared_ptr<HomeController>(); }, printing);
        controller->init();
        // Being shown starts the server, so it comes last, after init() and with the printing
        // settings in place.
        controller->setShown(true);
        return controller;
    };
    int asked = 0;
    // The first call gives busy[1], the second busy[0] and the third 0, for which the system picks
    // a free port.
    auto moved = controllerWith([&] { return ++asked < 3 ? busy[asked % 2] : quint16(0); });
    ASSERT_TRUE(test::waitUntil([&] { return !moved->state().printAvaibility.isLoading(); }));
    ASSERT_TRUE(moved->state().printAvaibility.hasValue()) << "the third port was free";
    EXPECT_EQ(asked, 3);
    EXPECT_NE(moved->printPort(), busy[0]);
    EXPECT_NE(moved->printPort(), busy[1]);

    int tries = 0;
    // Alternates between busy[0] and busy[1] without end, so only the controller's own limit can
    // stop the tries.
    auto stuck = controllerWith([&] { return busy[tries++ % 2]; });
    ASSERT_TRUE(test::waitUntil([&] { return !stuck->state().printAvaibility.isLoading(); }));
    EXPECT_EQ(errorText(stuck->state().printAvaibility.error()), "The bound address is already in use")
        << "the platform's own message";
    EXPECT_EQ(tries, TopicController::printPortAttempts) << "a bounded number of tries";
    // These controllers were not made by the container, so the test ends them itself, while the
    // counters and ports their callbacks refer to still exist.
    moved->dispose();
    stuck->dispose();
}

TEST(PrintPage, ThePageIsComposedFromItsPiecesInOrder)
{
    // The year is an argument, so the expected text stays the same over time. The title is escaped
    // in both places where it appears, the body goes in as it is, and the given style follows the
    // built-in rules, which lets it override them.
    const QString page = composePrintPage(Topic(1, "Garlic & Onion", "<p>Body</p>"), "h1{color:red}", "example.org",
                                          2026);
    EXPECT_EQ(
        page,
        "<html><title>Garlic &amp; Onion</title><style>.ref-container{display: none;}* {font-family: 'Trebuchet MS', "
        "Arial, sans-serif;}body{font-size: 12px;}h1{color:red}</style><body><h1 class=\"main-title\">Garlic &amp; Onion"
        "</h1><div class=\"watermark\"><p>Body</p><br /><br />&copy; 2026 example.org<br /><b>Legal Disclaimer</b>"
        "<br />These statements have not been evaluated by the FDA and are not intended to diagnose, treat, cure, or "
        "prevent any disease or health condition. Consulting with a licensed healthcare professional is recommended."
        "</div><script>window.print();setTimeout(window.close, 10000);</script></body></html>");
}

// The reader presses Print and goes to another tab before the browser has asked: the browser
// still gets the page, and the topic keeps its address when the reader comes back.
TEST(PrintPage, ThePrintedAddressStillAnswersAfterTheReaderSwitchesTab)
{
    auto launcher = std::make_shared<test::RecordingUrlLauncher>();
    auto registry = std::make_shared<PluginRegistry>();
    registry->registerPlugin(PluginRegistry::urlLauncher, launcher);
    test::ShippedWorkspace c({1280, 800}, {pluginRegistryProvider.overrideWithValue(registry)});
    // The first topic gets a tab and the second another. Page 0 belongs to no topic, so page 1 is
    // the first topic's.
    c.home->openTopic(30279);
    c.home->openTopicOnNewTab(30292);
    c.home->tabController()->animateTo(1);
    test::finishAnimations(&c.routeStack);
    // Filled in by the wait below. The view is made later, and other topic views may exist beside
    // it, so it is found by topic id and visibility.
    TopicView *glycolysis = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        for (TopicView *view : c.view->findChildren<TopicView *>())
            if (view->controller().topicId() == 30279 && view->isVisible())
                glycolysis = view;
        // The order matters: the view and its toolbar can still be null while the page is being
        // built, and the button must be visible for a real click to reach it.
        return glycolysis && glycolysis->toolbar() && glycolysis->controller().state().printAvaibility.hasValue() &&
               glycolysis->toolbar()->item("Print")->isVisible();
    }));
    QTest::mouseClick(glycolysis->toolbar()->item("Print"), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !launcher->opened.isEmpty(); }));
    // The address as the browser received it. The checks below use this copy, not the controller's
    // present state.
    const QString printed = launcher->opened.first().toString();

    QList<HomeViewTab *> tabs = c.view->body()->tabBar()->tabs();
    // One page without a topic plus two topic tabs, so index 2 is the tab opened last.
    ASSERT_EQ(tabs.size(), 3);
    QTest::mouseClick(tabs.at(2), Qt::LeftButton);
    test::finishAnimations(&c.routeStack);
    ASSERT_EQ(c.home->selectedPage(), 2);
    // Makes sure the topic is really hidden. Otherwise the fetch below would prove nothing about
    // switching tabs.
    ASSERT_FALSE(glycolysis->isVisible());
    const Reply page = fetch(printed);
    ASSERT_EQ(page.error, QNetworkReply::NoError) << printed.toStdString();
    EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
    // The heading shows that the answer is this topic's page and not that of the tab now selected.
    EXPECT_TRUE(page.body.contains(R"(<h1 class="main-title">Glycolysis - Metabolic Pathway</h1>)"))
        << page.body.left(300).toStdString();
    // Reloaded later, still there; back on its tab, the topic keeps its address.
    test::settle(20);
    EXPECT_EQ(fetch(printed).error, QNetworkReply::NoError);
    QTest::mouseClick(c.view->body()->tabBar()->tabs().at(1), Qt::LeftButton);
    test::finishAnimations(&c.routeStack);
    test::settle();
    // The same port after coming back: the server was kept and not started anew.
    EXPECT_EQ(glycolysis->controller().state().printAvaibility.value(), printed);
}
