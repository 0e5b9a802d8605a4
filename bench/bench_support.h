// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

// What the benchmarks share: running a task to its end on the event loop, and a copy of the
// shipped content database opened as the application opens it.

#include "app/shared/services/local_db_p.h"
#include "app/utils/theme.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "providers/task.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qly::bench {

// What a system monitor shows the program holding (RSS), in kilobytes.
inline long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

template <typename T>
T runToEnd(QCoro::Task<T> task)
{
    std::optional<T> result;
    std::exception_ptr failure;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            result = co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
    };
    auto running = runner();
    while (!result && !failure)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*result);
}

inline QCoro::Task<int> buildTwelve()
{
    co_return 12;
}

inline QCoro::Task<QByteArray> readFile(QString path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    co_return file.readAll();
}

// A store (the database, the preferences) once its init() has ended, for runToEnd.
template <typename Store>
QCoro::Task<bool> initialised(std::shared_ptr<Store> store)
{
    co_await store->init();
    co_return true;
}

// A copy of the shipped content database in a temporary folder, opened and checked.
struct ShippedDatabase {
    ShippedDatabase()
    {
        QFile::copy(assetDirectory() + "/radon0.12", dir.filePath("content.db"));
        LocalDbSqliteImpl::Options options;
        options.baseFolder = [this] { return dir.path(); };
        options.buildNumber = [] { return buildTwelve(); };
        options.loadAsset = [path = dir.filePath("content.db")] { return readFile(path); };
        db = std::make_shared<LocalDbSqliteImpl>(std::move(options));
        runToEnd(initialised(db));
    }
    static QString assetDirectory() { return QStringLiteral(QLY_BENCH_ASSET_DIR); }

    QTemporaryDir dir;
    std::shared_ptr<LocalDbSqliteImpl> db;
};

#if defined(QLY_BENCH_SCALE_DIR) && defined(QLY_CONTENT_BUILDER)
// The reader's copy of the scale database (30,000 topics grown from the shipped ones by
// content_builder --scale), made on the first run of any benchmark that needs it and kept in the
// build folder with its search index, opened and checked.
inline std::shared_ptr<LocalDbSqliteImpl> openScaleDatabase()
{
    const QString folder = QStringLiteral(QLY_BENCH_SCALE_DIR);
    QDir().mkpath(folder + "/home");
    const QString asset = folder + "/radon-scale";
    if (!QFileInfo::exists(asset)) {
        QProcess builder;
        builder.start(QStringLiteral(QLY_CONTENT_BUILDER),
                      {"--scale", ShippedDatabase::assetDirectory() + "/radon0.12", asset});
        builder.waitForFinished(-1);
        if (builder.exitCode() != 0)
            qFatal("the scale database could not be made: %s", builder.readAllStandardError().constData());
    }
    LocalDbSqliteImpl::Options options;
    options.baseFolder = [folder] { return folder + "/home"; };
    options.buildNumber = [] { return buildTwelve(); };
    options.loadAsset = [asset] { return readFile(asset); };
    auto db = std::make_shared<LocalDbSqliteImpl>(std::move(options));
    runToEnd(initialised(db));
    return db;
}
#endif

// What must be let go before the application object goes, last registered first.
inline std::vector<std::function<void()>> &shutdownHooks()
{
    static std::vector<std::function<void()>> hooks;
    return hooks;
}
inline void atShutdown(std::function<void()> hook)
{
    shutdownHooks().push_back(std::move(hook));
}

// Runs the benchmarks offscreen in an application with the reader's typefaces and theme.
inline int runBenchmarks(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::loadTypefaces(QStringLiteral(QLY_BENCH_ASSET_DIR));
    AppTheme::applyTo(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (auto hook = shutdownHooks().rbegin(); hook != shutdownHooks().rend(); ++hook)
        (*hook)();
    shutdownHooks().clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    benchmark::Shutdown();
    return 0;
}

} // namespace qly::bench
