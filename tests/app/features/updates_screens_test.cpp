#include "app/features/home/home_view_side_bar.h"
#include "app/features/home/home_view_side_menu.h"
#include "app/features/search_list/search_list_service.h"
#include "app/features/updates/updates_service.h"
#include "app/features/updates/updates_view.h"
#include "app/shared/services/api_client.h"
#include "app/shared/services/device_service.h"
#include "app/shared/views/navigation_event_listener.h"
#include "app/utils/event_bus.h"
#include "publisher_server/publisher.h"
#include "support/workspace_screen.h"

#include <QPushButton>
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
    return test::await(c.db->rawQuery("SELECT body FROM xenon_data WHERE id = ?", QVariantList() << id)).value(0).value("body").toString();
}

QStringList found(test::ShippedContent &c, const QString &query)
{
    auto service = c.container.read(searchServiceProvider);
    QStringList titles;
    for (const RawTopic &topic : test::await(service->search(query)))
        titles << topic.title();
    return titles;
}

} // namespace

// The publisher's first update, as the content builder made it, served by the publisher server
// and applied to the shipped database through the workspace's own panel.
TEST(UpdatesScreens, TheFirstUpdateReachesTheReaderThroughThePanel)
{
    QTemporaryDir serverDir;
    publisher::PublisherServer server(publisher::readUpdateSet(test::buildAssetDirectory() + "/../publisher/updates.json"),
                                      serverDir.filePath("feedback.jsonl"));
    const quint16 port = server.start(0);
    ASSERT_NE(port, 0);
    test::ShippedWorkspace c({1280, 800}, {baseApiClientProvider.overrideWithValue(std::make_shared<ApiClient>(
                                               QUrl(QString("http://127.0.0.1:%1/api/").arg(port)), device))});
    // The overlay and the snackbars come through the bus, as at the application root.
    auto key = std::make_shared<NavigatorKey>();
    key->navigator = &c.navigator;
    NavigationEventListener listener(c.container.read(eventBusProvider), key, nullptr);

    constexpr qint64 glycolysis = 30279, heme = 30310;
    EXPECT_FALSE(body(c, glycolysis).contains("Lactic Acid")) << "the first edition lacks a step";
    EXPECT_TRUE(found(c, "Heme - Biochemical Pathway").isEmpty());

    // The rail shows the two waiting steps.
    RailDestination *updates = c.view->sideMenu()->destination(5);
    ASSERT_EQ(updates->label(), "Updates");
    ASSERT_TRUE(test::waitUntil([&] { return updates->badge() == 2; }));
    c.navigator.repaint();
    EXPECT_TRUE(c.navigator.grab().save(test::screenshotPath("updates_badge.png")));

    // The panel's button; the overlay is pictured once the statements are running.
    QTest::mouseClick(updates, Qt::LeftButton);
    test::finishAnimations(&c.navigator);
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
                test::finishAnimations(&c.navigator);
                during = c.navigator.grab().toImage();
            }
        }));
    });
    button->click();
    ASSERT_TRUE(test::waitUntil([&] { return updates->badge() == 0; }, 20000)) << "asked again after the update";
    ASSERT_FALSE(during.isNull()) << "the overlay showed the progress";
    EXPECT_TRUE(during.save(test::screenshotPath("updates_overlay.png")));

    // The corrected edition, the new pathways in the tree's root page and in the search.
    EXPECT_TRUE(body(c, glycolysis).contains("Lactic Acid"));
    EXPECT_TRUE(body(c, glycolysis).contains("Corrected edition"));
    EXPECT_TRUE(body(c, 6309).contains(QString("href=\"%1\"").arg(heme)));
    EXPECT_TRUE(found(c, "Heme - Biochemical Pathway").contains("Heme - Biochemical Pathway"));
    EXPECT_EQ(test::await(c.db->rawQuery("SELECT val FROM xenon_config WHERE key = 'updatekey'")).value(0).value("val").toString(),
              "2026.12.2");
}
