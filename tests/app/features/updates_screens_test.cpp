// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/features/home/home_view_navigator_body.h"
#include "app/features/home/home_view_side_bar.h"
#include "app/features/home/home_view_side_menu.h"
#include "app/features/html_view/desktop_html_view.h"
#include "app/features/search_list/search_list_service.h"
#include "app/features/topic/topic_controller.h"
#include "app/features/topic/topic_view.h"
#include "app/features/updates/updates_controller.h"
#include "app/features/updates/updates_view.h"
#include "app/shared/services/api_client.h"
#include "app/shared/services/device_service.h"
#include "app/shared/views/navigation_event_listener.h"
#include "app/utils/event_bus.h"
#include "publisher_server/publisher.h"
#include "support/screen_actions.h"
#include "support/scripted_server.h"
#include "support/workspace_screen.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace qly;

namespace {

QCoro::Task<Device> device()
{
    co_return Device{"machine-1", "test", OS::linux};
}

QString body(test::ShippedContent &c, qint64 id)
{
    return test::await(c.db->rawQuery("SELECT body FROM xenon_data WHERE id = ?", QVariantList() << id))
        .value(0)
        .value("body")
        .toString();
}

QStringList found(test::ShippedContent &c, const QString &query)
{
    auto service = c.container.read(searchServiceProvider);
    QStringList titles;
    for (const RawTopic &topic : test::await(service->search(query)))
        titles << topic.title();
    return titles;
}

// The shipped workspace with the publisher server on loopback, serving the update set the
// content builder made.
struct Published {
    QTemporaryDir serverDir;
    publisher::PublisherServer server{
        publisher::readUpdateSet(test::buildAssetDirectory() + "/../publisher/updates.json"),
        serverDir.filePath("feedback.jsonl")};
    quint16 port = server.start(0);
    test::ShippedWorkspace workspace{{1280, 800},
                                     {baseApiClientProvider.overrideWithValue(std::make_shared<ApiClient>(
                                         QUrl(QString("http://127.0.0.1:%1/api/").arg(port)), device))}};
};

TopicView *shownTopic(HomeView *home, qint64 id)
{
    auto *tabPage = qobject_cast<TopicTabPage *>(home->body()->pages()->currentWidget());
    TopicView *view = tabPage ? tabPage->currentTopicView() : nullptr;
    if (!view || view->controller().topicId() != id || !view->htmlView() ||
        view->htmlView()->page()->renderedHtml().isEmpty())
        return nullptr;
    return view;
}

// What the topic's print page serves now, fetched as the browser would.
QString printed(TopicView *view)
{
    const std::optional<quint16> port = view->controller().printPort();
    if (!port)
        return "no print page";
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(QString("http://127.0.0.1:%1/").arg(*port)))));
    if (!test::waitUntil([&] { return reply->isFinished(); }))
        return "no answer";
    return QString::fromUtf8(reply->readAll());
}

} // namespace

// A reader has a topic open when the publisher's correction of it arrives: the tab shows the
// corrected text where the reader was, prints it, and a mark made next keeps the correction.
TEST(UpdatesScreens, AnOpenTopicFollowsTheUpdateAndAMarkKeepsTheCorrection)
{
    Published published;
    ASSERT_NE(published.port, 0);
    test::ShippedWorkspace &c = published.workspace;
    constexpr qint64 glycolysis = 30279;
    c.home->openTopic(glycolysis);
    TopicView *view = nullptr;
    ASSERT_TRUE(
        test::waitUntil([&] { return (view = shownTopic(c.view, glycolysis)) && view->controller().printPort(); }));
    PageBrowser *browser = view->htmlView()->page()->browser();
    EXPECT_FALSE(browser->toPlainText().contains("Corrected edition"));
    EXPECT_FALSE(printed(view).contains("Corrected edition"));
    QScrollBar *bar = browser->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    const int where = bar->value();

    test::await(c.container.read(updatesControllerProvider)->downloadUpdates());
    ASSERT_TRUE(test::waitUntil([&] { return browser->toPlainText().contains("Corrected edition"); }))
        << "the open tab shows the corrected text";
    test::settle();
    EXPECT_EQ(bar->value(), std::min(where, bar->maximum())) << "where the reader was";
    EXPECT_TRUE(printed(view).contains("Corrected edition")) << "the print page follows";

    // A mark made now goes into the corrected text, never the one first shown.
    const QTextCursor found = browser->document()->find("Lactic Acid", 0, QTextDocument::FindCaseSensitively);
    ASSERT_FALSE(found.isNull());
    browser->setTextCursor(found);
    ASSERT_TRUE(test::waitUntil([&] { return view->controller().state().textSelection == "Lactic Acid"; }))
        << view->controller().state().textSelection.value_or("none").toStdString();
    ASSERT_TRUE(test::chooseTopicEntry(view, "Highlight"));
    ASSERT_TRUE(test::waitUntil([&] { return body(c, glycolysis).contains("data-annotation"); }));
    EXPECT_TRUE(body(c, glycolysis).contains("Corrected edition"));
    EXPECT_TRUE(body(c, glycolysis).contains(R"(<span class="highlight" data-annotation="1">Lactic Acid</span>)"));
    ASSERT_TRUE(test::waitUntil([&] { return printed(view).contains("data-annotation"); }));
    EXPECT_TRUE(printed(view).contains("Corrected edition"));
}

// An update that deletes one open topic and rewrites another: the first tab closes as a missing
// topic's does, the second shows the new text, and the reader's marks of it stay listed.
TEST(UpdatesScreens, AnUpdateThatDeletesAnOpenTopicClosesItsTab)
{
    test::ScriptedServer server;
    const quint16 port = server.start();
    test::ShippedWorkspace c({1280, 800}, {baseApiClientProvider.overrideWithValue(std::make_shared<ApiClient>(
                                              QUrl(QString("http://127.0.0.1:%1/api/").arg(port)), device))});
    constexpr qint64 glycolysis = 30279, krebs = 30282;
    c.home->openTopic(glycolysis, true);
    ASSERT_TRUE(test::waitUntil([&] { return shownTopic(c.view, glycolysis) != nullptr; }));
    c.home->openTopic(krebs, true);
    TopicView *view = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (view = shownTopic(c.view, krebs)) != nullptr; }));
    ASSERT_EQ(c.home->state().openedTabs.size(), 2);
    server.bodies["/api/updates/download/"] =
        QJsonDocument(
            QJsonObject{
                {"key", "next"},
                {"data",
                 QJsonArray{
                     QString("DELETE FROM xenon_data WHERE id = %1").arg(glycolysis),
                     QString("UPDATE xenon_data SET title = 'Krebs Cycle', body = '<p>Rewritten by the publisher.</p>' "
                             "WHERE id = %1")
                         .arg(krebs)}}})
            .toJson();
    test::await(c.container.read(updatesControllerProvider)->downloadUpdates());
    ASSERT_TRUE(test::waitUntil(
        [&] { return view->htmlView()->page()->browser()->toPlainText().contains("Rewritten by the publisher."); }));
    EXPECT_TRUE(view->htmlView()->page()->browser()->toPlainText().startsWith("Krebs Cycle")) << "the new title too";
    ASSERT_TRUE(test::waitUntil([&] {
        for (const OpenedTab &tab : c.home->state().openedTabs)
            if (tab.topics().contains(glycolysis))
                return false;
        return true;
    })) << "the deleted topic's tab closed";
    EXPECT_EQ(c.home->state().openedTabs.size(), 1);
}

// The publisher's first update, as the content builder made it, served by the publisher server
// and applied to the shipped database through the workspace's own panel.
TEST(UpdatesScreens, TheFirstUpdateReachesTheReaderThroughThePanel)
{
    Published published;
    ASSERT_NE(published.port, 0);
    test::ShippedWorkspace &c = published.workspace;
    // The overlay and the snackbars come through the bus, as at the application root.
    auto key = std::make_shared<RouteStackKey>();
    key->routeStack = &c.routeStack;
    NavigationEventListener listener(c.container.read(eventBusProvider), key, nullptr);

    constexpr qint64 glycolysis = 30279, heme = 30310;
    EXPECT_FALSE(body(c, glycolysis).contains("Lactic Acid")) << "the first edition lacks a step";
    EXPECT_TRUE(found(c, "Heme - Biochemical Pathway").isEmpty());

    // The rail shows the two waiting steps.
    RailDestination *updates = c.view->sideMenu()->destination(5);
    ASSERT_EQ(updates->label(), "Updates");
    ASSERT_TRUE(test::waitUntil([&] { return updates->badge() == 2; }));
    c.routeStack.repaint();
    EXPECT_TRUE(c.routeStack.grab().save(test::screenshotPath("updates_badge.png")));

    // The panel's button; the overlay is pictured once the statements are running.
    QTest::mouseClick(updates, Qt::LeftButton);
    test::finishAnimations(&c.routeStack);
    auto *button = c.view->sideBar()->panel()->findChild<QPushButton *>();
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->text(), "Download Updates");
    QImage during;
    std::vector<Subscription> keep;
    Subscription overlay = c.container.read(eventBusProvider)->on<NavigationEvent>([&](const NavigationEvent &e) {
        if (e.kind() != NavigationEvent::Kind::showLoading)
            return;
        keep.push_back(e.progress()->subscribe([&](const std::optional<double> &p) {
            if (p && *p >= 0.5 && during.isNull()) {
                test::finishAnimations(&c.routeStack);
                during = c.routeStack.grab().toImage();
            }
        }));
    });
    button->click();
    ASSERT_TRUE(test::waitUntil([&] { return updates->badge() == 0; }, 20000)) << "asked again after the update";
    EXPECT_FALSE(updates->badgeShown()) << "nothing waits: no badge";
    ASSERT_FALSE(during.isNull()) << "the overlay showed the progress";
    EXPECT_TRUE(during.save(test::screenshotPath("updates_overlay.png")));

    // The corrected edition, the new pathways in the tree's root page and in the search.
    EXPECT_TRUE(body(c, glycolysis).contains("Lactic Acid"));
    EXPECT_TRUE(body(c, glycolysis).contains("Corrected edition"));
    EXPECT_TRUE(body(c, 6309).contains(QString("href=\"%1\"").arg(heme)));
    EXPECT_TRUE(found(c, "Heme - Biochemical Pathway").contains("Heme - Biochemical Pathway"));
    EXPECT_EQ(test::await(c.db->rawQuery("SELECT val FROM xenon_config WHERE key = 'updatekey'"))
                  .value(0)
                  .value("val")
                  .toString(),
              "2026.12.2");
}
