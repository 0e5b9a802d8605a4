// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/shared/services/asset_loader.h"
#include "app/shared/services/local_db_p.h"
#include "app/features/home/home_controller.h"
#include "support/closed_services.h"
#include "support/fake_plugins.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace qly::test {

inline QCoro::Task<QByteArray> readAsset(QString path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("no content asset at " + path.toStdString());
    co_return file.readAll();
}

inline QCoro::Task<int> buildTwelve()
{
    co_return 12;
}

// Opens a content database file as the application opens it (the file is the asset it copies).
inline std::shared_ptr<LocalDbSqliteImpl> openContentDatabase(const QString &assetFile, const QString &home)
{
    LocalDbSqliteImpl::Options options;
    options.baseFolder = [home] { return home; };
    options.buildNumber = &buildTwelve;
    options.loadAsset = [assetFile] { return readAsset(assetFile); };
    auto db = std::make_shared<LocalDbSqliteImpl>(std::move(options));
    await(db->init());
    return db;
}

// Every shipped topic, with the page text a topic view prepares for it (its title heading and
// its body).
struct ShippedTopics {
    QTemporaryDir dir;
    std::shared_ptr<LocalDbSqliteImpl> db = openContentDatabase(buildAssetDirectory() + "/radon0.12", dir.path());
    const DbRows rows = await(db->rawQuery("SELECT id, title, body FROM xenon_data"));
    const std::shared_ptr<AssetLoader> assets = std::make_shared<AssetLoader>(buildAssetDirectory());

    static QString title(const DbRow &row) { return row.value("title").toString(); }
    static QString text(const DbRow &row)
    {
        return "<h2 id=\"topic-name\">" + title(row).toHtmlEscaped() + "</h2>" + row.value("body").toString();
    }
};

// A real content database made from the shipped schema and the given rows, opened as the
// application opens it, with a container whose stores point at it.
class ContentFixture {
public:
    explicit ContentFixture(const QByteArray &rows, std::vector<Override> extra = {})
    {
        const QString asset = dir.filePath("asset.db");
        sqlite3 *raw = nullptr;
        checkSqlite(raw, sqlite3_open(asset.toUtf8().constData(), &raw), "content fixture: open");
        QFile schema(sourceDirectory() + "/assets/content_schema.sql");
        if (!schema.open(QIODevice::ReadOnly))
            throw std::runtime_error("content fixture: no schema at " + schema.fileName().toStdString());
        const int rc = sqlite3_exec(raw, (schema.readAll() + rows).constData(), nullptr, nullptr, nullptr);
        const std::string error = sqlite3_errmsg(raw);
        sqlite3_close(raw);
        if (rc != SQLITE_OK)
            throw std::runtime_error("content fixture: " + error);
        db = openContentDatabase(asset, dir.filePath("home"));
        std::vector<Override> overrides{
            closedServices(),
            localDbProvider.overrideWithValue(db),
            assetLoaderProvider.overrideWithValue(std::make_shared<AssetLoader>(buildAssetDirectory())),
        };
        overrides.insert(overrides.end(), extra.begin(), extra.end());
        container = ProviderContainer(std::move(overrides));
        homeAlive = container.listen(homeControllerProvider, [](const auto &) {});
        home = container.read(homeControllerProvider);
    }

    // The workspace's tabs: what the pages asked of it shows here.
    QList<OpenedTab> tabs() const { return home->state().openedTabs; }

    QTemporaryDir dir;
    std::shared_ptr<LocalDbSqliteImpl> db;
    ProviderContainer container;
    Subscription homeAlive;
    std::shared_ptr<HomeController> home;
};

// The shipped content database, opened as the application opens it, with a workspace.
struct ShippedContent {
    explicit ShippedContent(std::vector<Override> extra = {})
    {
        db = openContentDatabase(buildAssetDirectory() + "/radon0.12", dir.filePath("home"));
        std::vector<Override> overrides{
            closedServices(),
            localDbProvider.overrideWithValue(db),
            assetLoaderProvider.overrideWithValue(std::make_shared<AssetLoader>(buildAssetDirectory())),
        };
        overrides.insert(overrides.end(), extra.begin(), extra.end());
        container = ProviderContainer(std::move(overrides));
        homeAlive = container.listen(homeControllerProvider, [](const auto &) {});
        home = container.read(homeControllerProvider);
    }
    QTemporaryDir dir;
    std::shared_ptr<LocalDbSqliteImpl> db;
    ProviderContainer container;
    Subscription homeAlive;
    std::shared_ptr<HomeController> home;
};

// Where tests leave pictures of what they showed: the build tree's "screenshots" folder.
inline QString screenshotPath(const QString &name)
{
    QDir build(buildAssetDirectory() + "/..");
    build.mkpath("screenshots");
    return build.filePath("screenshots/" + name);
}

} // namespace qly::test
