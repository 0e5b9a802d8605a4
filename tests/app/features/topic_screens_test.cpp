#include "app/features/html_view/desktop_html_view.h"
#include "app/features/html_view/html_view_controller.h"
#include "app/features/reference/reference_view.h"
#include "app/features/topic/topic_controller.h"
#include "app/features/topic/topic_view.h"
#include "app/shared/services/asset_loader.h"
#include "app/shared/services/local_db.h"
#include "app/shared/services/workspace_actions.h"
#include "app/shared/views/navigator.h"
#include "support/content_fixture.h"
#include "support/test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qly;

namespace {

// A copy of the built content database, opened as the application opens it.
struct Library {
    Library()
    {
        db = test::openContentDatabase(test::buildAssetDirectory() + "/radon0.12", dir.path());
        container = ProviderContainer({localDbProvider.overrideWithValue(db),
                                       assetLoaderProvider.overrideWithValue(
                                           std::make_shared<AssetLoader>(test::buildAssetDirectory()))});
    }
    qint64 topicId(const char *title)
    {
        const QVariantList args{QString::fromUtf8(title)};
        return test::await(db->rawQuery("SELECT id FROM xenon_data WHERE title = ? ORDER BY id", args))
            .value(0)
            .value("id")
            .toLongLong();
    }

    QTemporaryDir dir;
    std::shared_ptr<LocalDbSqliteImpl> db;
    ProviderContainer container;
};

QImage showTopic(Library &library, qint64 id, const QString &file)
{
    Navigator navigator;
    navigator.resize(900, 700);
    auto *view = new TopicView(library.container, id);
    navigator.setHome(view);
    navigator.show();
    EXPECT_TRUE(test::waitUntil([&] {
        return view->htmlView() && view->htmlView()->page() && !view->htmlView()->page()->renderedHtml().isEmpty();
    }));
    QTest::qWait(250); // the text settles below the toolbar
    const QImage shot = navigator.grab().toImage();
    shot.save(file);
    return shot;
}

} // namespace

TEST(TopicScreens, ThreeRealTopicsAndAReferenceDialog)
{
    Library library;
    const qint64 plant = library.topicId("Apple");
    const qint64 disease = library.topicId("Cirrhosis");
    ASSERT_GT(plant, 0);
    ASSERT_GT(disease, 0);
    for (const auto &[id, file] : {std::pair<qint64, QString>{plant, "topic_plant_food.png"},
                                   {30282, "topic_pathway.png"},
                                   {disease, "topic_disease.png"}}) {
        const QImage shot = showTopic(library, id, file);
        EXPECT_EQ(shot.width(), 900);
    }

    Navigator navigator;
    navigator.resize(900, 700);
    navigator.setHome(new QWidget);
    navigator.show();
    navigator.pushDialog(new ReferenceView(library.container, 2), {});
    ASSERT_TRUE(test::waitUntil([&] {
        auto *page = navigator.findChild<DesktopHtmlView *>();
        return page && !page->renderedHtml().isEmpty();
    }));
    QTest::qWait(400);
    navigator.grab().save("reference_dialog.png");
}
