#include "app/features/topic/print_page_server.h"
#include "app/features/annotations/annotation.h"
#include "app/features/home/home_controller.h"
#include "app/features/topic/topic_controller.h"
#include "app/features/topic/topic_service.h"
#include "app/features/topic/topic_view.h"
#include "app/shared/services/asset_loader.h"
#include "app/shared/services/plugin_providers.h"
#include "app/utils/navigation_event.h"
#include "app/utils/event_bus.h"
#include "support/content_fixture.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTcpServer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qly;

namespace {

const QByteArray rows = R"sql(
INSERT INTO xenon_data (id, parent, title, body) VALUES
 (6, 0, 'Plant Foods', '<p>Plants</p>'),
 (100, 6, 'Kale', '<p>Kale is a <a href="101">cabbage</a>.</p><div class="ref-container"><ol><li>WordNet</li></ol></div>');
)sql";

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
    request.setTransferTimeout(10000);
    QNetworkReply *reply = manager.sendCustomRequest(request, method, method == "POST" ? QByteArray("x=1") : QByteArray());
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Reply result{reply->error(), reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->readAll()};
    reply->deleteLater();
    return result;
}

} // namespace

TEST(PrintPage, TheLoadedTopicIsServedOnLoopbackForEveryPathUntilItsControllerGoes)
{
    auto launcher = std::make_shared<test::RecordingUrlLauncher>();
    auto registry = std::make_shared<PluginRegistry>();
    registry->registerPlugin(PluginRegistry::urlLauncher, launcher);
    test::ContentFixture f(rows, {pluginRegistryProvider.overrideWithValue(registry)});
    test::LogCapture log;
    QString address;
    std::optional<quint16> port;
    {
        TopicView view(f.container, 100);
        view.resize(800, 500);
        view.show();
        TopicController &controller = view.controller();
        ASSERT_TRUE(test::waitUntil([&] { return controller.state().printAvaibility.hasValue(); }));
        address = controller.state().printAvaibility.value();
        port = controller.printPort();
        ASSERT_TRUE(port.has_value());
        EXPECT_EQ(address, QString("http://127.0.0.1:%1").arg(*port));
        EXPECT_GE(*port, 8000);
        EXPECT_LE(*port, 8999);
        EXPECT_TRUE(log.contains("Server started at " + address));

        for (const auto &[path, method] : std::vector<std::pair<QString, QByteArray>>{{"", "GET"}, {"/any/path?x=1", "GET"}, {"/print", "POST"}}) {
            const Reply reply = fetch(address + path, method);
            ASSERT_EQ(reply.error, QNetworkReply::NoError) << path.toStdString();
            EXPECT_EQ(reply.contentType, "text/html; charset=utf-8");
            const QString page = QString::fromUtf8(reply.body);
            EXPECT_TRUE(page.startsWith("<html><title>Kale</title><style>.ref-container{display: none;}")) << path.toStdString();
            EXPECT_TRUE(page.contains(R"(<h1 class="main-title">Kale</h1><div class="watermark"><p>Kale is a <a href="101">cabbage</a>.</p>)"));
            EXPECT_TRUE(page.contains(QString("&copy; %1 ").arg(QDate::currentDate().year())));
            EXPECT_TRUE(page.endsWith("<script>window.print();setTimeout(window.close, 10000);</script></body></html>"));
        }
        EXPECT_TRUE(log.contains("request "));
        // A 1 MB address gets the page or a clean refusal, and the server goes on serving.
        const Reply huge = fetch(address + "/" + QString(1 << 20, QChar('a')));
        EXPECT_TRUE(huge.error != QNetworkReply::NoError || huge.body.startsWith("<html><title>Kale</title>"));
        EXPECT_EQ(fetch(address).error, QNetworkReply::NoError);

        // The toolbar's Print opens the address in the browser.
        ASSERT_TRUE(test::waitUntil([&] { return view.toolbar() && view.toolbar()->item("Print")->isEnabled(); }));
        view.toolbar()->item("Print")->click();
        ASSERT_TRUE(test::waitUntil([&] { return !launcher->opened.isEmpty(); }));
        EXPECT_EQ(launcher->opened, QList<QUrl>{QUrl(address)});
    }
    // The tab closed: its controller went, and the port with it.
    test::settle();
    EXPECT_NE(fetch(address).error, QNetworkReply::NoError);
    QTcpServer again;
    EXPECT_TRUE(again.listen(QHostAddress::LocalHost, *port)) << "the port is free again";
}

TEST(PrintPage, AServerThatCannotStartLeavesTheTopicReadableAndPrintExplains)
{
    // No style sheet to put into the page: the start fails.
    QTemporaryDir empty;
    test::ContentFixture f(rows, {assetLoaderProvider.overrideWithValue(std::make_shared<AssetLoader>(empty.path()))});
    QStringList snackbars;
    Subscription messages = f.container.read(eventBusProvider)->on<NavigationEvent>([&](const NavigationEvent &e) {
        if (e.kind() == NavigationEvent::Kind::snackBar)
            snackbars << e.snackbar()->text();
    });
    test::LogCapture log;
    auto controller = f.container.read(topicControllerProvider(100));
    Subscription keep = f.container.listen(topicControllerProvider(100), [](const auto &) {});
    ASSERT_TRUE(test::waitUntil([&] { return controller->state().printAvaibility.hasError(); }));
    EXPECT_TRUE(controller->state().topic.hasValue()) << "the topic stays loaded";
    EXPECT_EQ(errorText(controller->state().printAvaibility.error()), "Unknown error occured");
    EXPECT_TRUE(log.contains("init TopicController"));
    EXPECT_EQ(test::failureMessage(controller->print()), "Unknown error occured");
    ASSERT_TRUE(test::waitUntil([&] { return !snackbars.isEmpty(); }));
    EXPECT_EQ(snackbars.last(), "Unknown error occured");
}

TEST(PrintPage, ABusyPortMovesTheServerToAnotherAndOnlyManyBusyOnesStopIt)
{
    test::ContentFixture f(rows);
    // Two ports of the range held by another program.
    QTcpServer first, second;
    quint16 busy[2] = {0, 0};
    for (quint16 port = 8000, found = 0; port < 9000 && found < 2; ++port) {
        QTcpServer &holder = found == 0 ? first : second;
        if (holder.listen(QHostAddress::LocalHost, port))
            busy[found++] = port;
    }
    ASSERT_NE(busy[1], 0);
    auto controllerWith = [&](std::function<quint16()> ports) {
        TopicController::Printing printing;
        printing.assets = f.container.read(assetLoaderProvider);
        printing.publisherDomain = "example.org";
        printing.nextPort = std::move(ports);
        auto controller = std::make_shared<TopicController>(100, f.container.read(eventBusProvider),
                                                            f.container.read(topicServiceProvider),
                                                            f.container.read(annotationsServiceProvider),
                                                            [] { return std::shared_ptr<HomeController>(); }, printing);
        controller->init();
        return controller;
    };
    int asked = 0;
    auto moved = controllerWith([&] { return ++asked < 3 ? busy[asked % 2] : quint16(0); });
    ASSERT_TRUE(test::waitUntil([&] { return !moved->state().printAvaibility.isLoading(); }));
    ASSERT_TRUE(moved->state().printAvaibility.hasValue()) << "the third port was free";
    EXPECT_EQ(asked, 3);
    EXPECT_NE(moved->printPort(), busy[0]);
    EXPECT_NE(moved->printPort(), busy[1]);

    int tries = 0;
    auto stuck = controllerWith([&] { return busy[tries++ % 2]; });
    ASSERT_TRUE(test::waitUntil([&] { return !stuck->state().printAvaibility.isLoading(); }));
    EXPECT_EQ(errorText(stuck->state().printAvaibility.error()), "Unknown error occured");
    EXPECT_EQ(tries, TopicController::printPortAttempts) << "a bounded number of tries";
    moved->dispose();
    stuck->dispose();
}

TEST(PrintPage, ThePageIsComposedFromItsPiecesInOrder)
{
    const QString page = composePrintPage(Topic(1, "Garlic & Onion", "<p>Body</p>"), "h1{color:red}", "example.org", 2026);
    EXPECT_EQ(page,
              "<html><title>Garlic & Onion</title><style>.ref-container{display: none;}* {font-family: 'Trebuchet MS', "
              "Arial, sans-serif;}body{font-size: 12px;}h1{color:red}</style><body><h1 class=\"main-title\">Garlic & Onion"
              "</h1><div class=\"watermark\"><p>Body</p><br /><br />&copy; 2026 example.org<br /><b>Legal Disclaimer</b>"
              "<br />These statements have not been evaluated by the FDA and are not intended to diagnose, treat, cure, or "
              "prevent any disease or health condition. Consulting with a licensed healthcare professional is recommended."
              "</div><script>window.print();setTimeout(window.close, 10000);</script></body></html>");
}
