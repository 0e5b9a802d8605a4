// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

// Start-up as the reader meets it, less the splash's fixed second: the application's view with
// the host's plug-ins runs App::run until the workspace is shown and painted. Measured on the
// usual start: a reader's database that exists and was closed cleanly (each round closes the
// workspace and waits for the database to close), with the shipped content and with the scale
// content (made by scale_bench; this benchmark skips it when that was never run). And a start over
// a preference file of 3 million entries (32 MB), which the program keeps aside.

#include "app/app.h"
#include "app/app_view.h"
#include "app/utils/zone.h"
#include "bench_support.h"
#include "qt_plugins.h"
#include "support/fake_plugins.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <utility>

using namespace qly;

namespace {

// One start in a view of its own, over the reader's folders under `home`; its milliseconds.
double startOnce(const QString &home)
{
    AppView view;
    auto &registry = *view.registry();
    registry.registerPlugin(PluginRegistry::packageInfo, std::make_shared<test::FixedPackageInfo>("12"));
    registry.registerPlugin(PluginRegistry::directories, std::make_shared<test::TempDirectories>(home));
    registry.registerPlugin(PluginRegistry::preferences, std::make_shared<QtPreferencesPlugin>(home + "/prefs.ini"));
    registry.registerPlugin(PluginRegistry::sqlite, std::make_shared<QtSqlitePlugin>());
    view.setAssetDirectory(bench::ShippedDatabase::assetDirectory());
    view.resize(1280, 800);
    view.show();
    setZoneHandler(App::zoneHandler(&view));
    AppOptions options;
    options.splashDelay = std::chrono::milliseconds(0);
    QElapsedTimer clock;
    clock.start();
    spawn(App::run(&view, options));
    while (!qobject_cast<AppRoot *>(view.root()))
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    view.repaint(); // the workspace painted, as the reader sees it
    const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    // Closed as the application closes it, so that the next start is the usual one.
    const QString closed = home + "/data/QLY/radon0.12.closed";
    view.setRoot(nullptr);
    while (!QFileInfo::exists(closed)) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    setZoneHandler(nullptr);
    return elapsed;
}

void measure(benchmark::State &state, const QString &home)
{
    startOnce(home); // the first start with this file reads it whole; not the usual start
    for (auto _ : state)
        state.SetIterationTime(startOnce(home) / 1000.0);
}

void BM_StartWithShippedContent(benchmark::State &state)
{
    static QTemporaryDir home;
    measure(state, home.path());
}

void BM_StartWithScaleContent(benchmark::State &state)
{
    const QString scale = QStringLiteral(QLY_BENCH_SCALE_DIR);
    const QString source = scale + "/home/QLY/radon0.12";
    if (!QFileInfo::exists(source)) {
        state.SkipWithError("no scale database: run scale_bench once");
        return;
    }
    const QString home = scale + "/startup";
    QDir().mkpath(home + "/data/QLY");
    if (!QFileInfo::exists(home + "/data/QLY/radon0.12"))
        QFile::copy(source, home + "/data/QLY/radon0.12");
    measure(state, home);
}

void BM_StartWithAHugePreferenceFile(benchmark::State &state)
{
    static QTemporaryDir home;
    // Written once, a chunk at a time, so that the benchmark itself holds none of it.
    const QString huge = home.filePath("huge.ini");
    {
        QFile file(huge);
        file.open(QIODevice::WriteOnly);
        file.write("[General]\nsaw_tutorial=true\n");
        QByteArray chunk;
        for (int i = 0; i < 3000000; ++i) {
            chunk += "k" + QByteArray::number(i) + "=" + QByteArray::number(i % 10) + "\n";
            if (chunk.size() > 1 << 20)
                file.write(std::exchange(chunk, {}));
        }
        file.write(chunk);
    }
    startOnce(home.path()); // the database copied: the usual start but for the preferences
    long resident = 0;
    for (auto _ : state) {
        QFile::remove(home.filePath("prefs.ini"));
        QFile::copy(huge, home.filePath("prefs.ini"));
        state.SetIterationTime(startOnce(home.path()) / 1000.0);
        resident = std::max(resident, bench::residentKilobytes());
        for (const QString &aside : QDir(home.path()).entryList({"prefs.ini.*"}, QDir::Files))
            QFile::remove(home.filePath(aside));
    }
    state.counters["prefs_MB"] = static_cast<double>(QFileInfo(huge).size()) / (1024 * 1024);
    state.counters["rss_MB"] = static_cast<double>(resident) / 1024.0;
}

} // namespace

BENCHMARK(BM_StartWithAHugePreferenceFile)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_StartWithShippedContent)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_StartWithScaleContent)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    return bench::runBenchmarks(argc, argv);
}
