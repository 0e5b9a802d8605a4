// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

// Opening a topic as a reader does: a topic view in a window reads the topic from the content
// database, prepares its HTML with a search term, renders it and lays it out 900 px wide.

#include "app/features/html_view/desktop_html_view.h"
#include "app/features/html_view/html_renderer.h"
#include "app/features/html_view/html_view_controller.h"
#include "app/features/topic/topic_view.h"
#include "app/shared/services/asset_loader.h"
#include "app/shared/services/local_db_p.h"
#include "app/features/home/home_controller.h"
#include "app/features/search_list/search_list_controller.h"
#include "app/features/search_list/search_list_service.h"
#include "app/utils/theme.h"
#include "bench_support.h"
#include "topic_page.h"

#include <QApplication>
#include <QFile>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>

using namespace qly;

namespace {

using bench::runToEnd;
using bench::searchingContainer;

struct Setup : bench::ShippedDatabase {
    Setup()
    {
        const QString assetDir = assetDirectory();
        container = searchingContainer({localDbProvider.overrideWithValue(db),
                                        assetLoaderProvider.overrideWithValue(std::make_shared<AssetLoader>(assetDir))},
                                       QStringLiteral("the"), keepWorkspace);
        const auto typicalRows = runToEnd(
            db->rawQuery("SELECT data_id AS id FROM xenon_index WHERE title = 'Apple' ORDER BY data_id"));
        typical = typicalRows.value(0).value("id").toLongLong();
        largest = runToEnd(db->rawQuery("SELECT id FROM xenon_data ORDER BY length(body) DESC LIMIT 1"))
                      .value(0)
                      .value("id")
                      .toLongLong();
    }
    Subscription keepWorkspace;
    ProviderContainer container;
    qint64 typical = 0;
    qint64 largest = 0;
};

Setup &setup()
{
    static Setup s;
    return s;
}

void openTopic(benchmark::State &state, bool largestTopic)
{
    Setup &s = setup();
    bench::openTopicRounds(state, s.container, largestTopic ? s.largest : s.typical);
}

void BM_OpenTypicalTopic(benchmark::State &state)
{
    openTopic(state, false);
}
void BM_OpenLargestTopic(benchmark::State &state)
{
    openTopic(state, true);
}

// Start-up's part of the content database: an existing file, checked whole and opened.
void BM_OpenContentDatabase(benchmark::State &state)
{
    Setup &s = setup();
    for (auto _ : state) {
        LocalDbSqliteImpl::Options options;
        options.baseFolder = [&s] { return s.dir.path(); };
        options.buildNumber = [] { return bench::buildTwelve(); };
        options.loadAsset = [] { return bench::readFile(QString()); };
        auto db = std::make_shared<LocalDbSqliteImpl>(std::move(options));
        runToEnd(bench::initialised(db));
    }
}

// A hostile page of the given size: marked runs, stray pictures, references and many matches of
// the search term "le".
QString largePage(int megabytes)
{
    const QString piece = QStringLiteral(
        R"(<p class="data">lemon <img id="x"> leek</p><span class="reference">le</span>)"
        R"(<p>Kale and <a href="101">leeks</a> are leafy.<a href="#ref1">[1]</a></p>)");
    QString page;
    page.reserve(megabytes * 1024 * 1024 + piece.size());
    while (page.size() < megabytes * 1024 * 1024)
        page += piece;
    return page;
}

// The preparation alone: parse, marks, fixes and the renderer pass.
void BM_PrepareLargePage(benchmark::State &state)
{
    const QString page = largePage(static_cast<int>(state.range(0)));
    auto assets = std::make_shared<AssetLoader>(QStringLiteral(QLY_BENCH_ASSET_DIR));
    for (auto _ : state) {
        DesktopHtmlViewController controller(PageKey{PageKind::topic, 1});
        controller.prepare(page, QStringLiteral("le"), AppTheme::lightScheme());
        benchmark::DoNotOptimize(renderPage(controller.state(), AppTheme::lightScheme(), assets.get()).html.size());
    }
}

// The whole page view: preparation, QTextDocument::setHtml and the document's layout 900 px wide.
void BM_ShowLargePage(benchmark::State &state)
{
    const QString page = largePage(static_cast<int>(state.range(0)));
    Subscription keepWorkspace;
    ProviderContainer container = searchingContainer(
        {assetLoaderProvider.overrideWithValue(std::make_shared<AssetLoader>(QStringLiteral(QLY_BENCH_ASSET_DIR)))},
        QStringLiteral("le"), keepWorkspace);
    for (auto _ : state) {
        auto view = std::make_unique<DesktopHtmlView>(container, PageKey{PageKind::topic, 1}, page);
        view->resize(900, 700);
        view->show();
        for (;;) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (!view->renderedHtml().isEmpty() && !view->browser()->document()->isEmpty() &&
                !view->progressBar()->isVisible())
                break;
        }
        benchmark::DoNotOptimize(view->browser()->document()->size());
        state.PauseTiming();
        view.reset();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_PrepareLargePage)
    ->Arg(1)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ShowLargePage)
    ->Arg(1)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_OpenContentDatabase)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_OpenTypicalTopic)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_OpenLargestTopic)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
