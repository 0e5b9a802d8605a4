// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

// Finding topics in an encyclopedia six times the shipped one: 30,000 topics and about 250 MB of
// topic text made of the shipped topics' paragraphs (content_builder --scale, built here on the
// first run and kept). Each search runs both ways in the same run: scanning every topic, and
// through the search index (built once in the reader's copy, and kept there). Opening a topic
// of 320 KB and a typical one, as a reader does, on the same database.

#include "app/features/home/home_controller.h"
#include "app/features/home/home_view.h"
#include "app/features/html_view/html_renderer.h"
#include "app/features/html_view/html_view_controller.h"
#include "app/features/search_list/search_list_service.h"
#include "app/utils/theme.h"
#include "app/shared/services/search_index.h"
#include "app/shared/services/asset_loader.h"
#include "app/shared/views/route_stack.h"
#include "bench_support.h"
#include "topic_page.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTextDocument>
#include <QUrl>

#include <benchmark/benchmark.h>

using namespace qly;

namespace {

using bench::runToEnd;

QCoro::Task<bool> prepared(std::shared_ptr<SearchIndex> index)
{
    co_await index->prepare();
    co_return index->ready();
}

struct ScaleContent {
    ScaleContent()
    {
        db = bench::openScaleDatabase();
        index = std::make_shared<SearchIndex>(db);
        QElapsedTimer clock;
        clock.start();
        if (!runToEnd(prepared(index)))
            qFatal("the search index could not be made");
        indexMs = clock.elapsed();
        const DbRows sizes = runToEnd(db->rawQuery(
            "SELECT (SELECT sum(length(CAST(title AS BLOB)) + length(CAST(body AS BLOB))) FROM xenon_data) AS text, "
            "(SELECT sum(pgsize) FROM dbstat WHERE name LIKE 'xenon_search%' OR name LIKE 'xenon_words%' "
            "OR name LIKE 'xenon_terms%' OR name LIKE 'xenon_names%') AS indexed"));
        textBytes = sizes.first().value("text").toDouble();
        indexBytes = sizes.first().value("indexed").toDouble();
    }
    std::shared_ptr<LocalDbSqliteImpl> db;
    std::shared_ptr<SearchIndex> index;
    qint64 indexMs = 0;
    double textBytes = 0;
    double indexBytes = 0;
};

ScaleContent &content()
{
    static ScaleContent c;
    return c;
}

const QStringList queries{"hyaluronidase", "blood vessel", "blood"};

// What a reader's system monitor shows for the program at this scale (RSS, the pages of the
// file it has touched included): the workspace in a window with its first tab, and one search
// done as the search list does it (ranked, with its lines of text), of the phrase whose
// candidates it reads the most text of. Read first in the run, before the other benchmarks here read the content.
void BM_ScaleResidentMemoryWithTheWorkspaceAndASearch(benchmark::State &state)
{
    ScaleContent &c = content();
    ProviderContainer container({localDbProvider.overrideWithValue(c.db), searchIndexProvider.overrideWithValue(c.index),
                                 assetLoaderProvider.overrideWithValue(
                                     std::make_shared<AssetLoader>(bench::ShippedDatabase::assetDirectory()))});
    RouteStack routeStack;
    routeStack.setHome(new HomeView(container));
    routeStack.resize(1280, 800);
    routeStack.show();
    qsizetype found = 0;
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        found = runToEnd(container.read(searchServiceProvider)->find(queries.at(1))).topics.size();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    state.counters["rss_MB"] = static_cast<double>(bench::residentKilobytes()) / 1024.0;
    state.counters["results"] = static_cast<double>(found);
}

// Arguments: the query (0 a rare word, 1 a two-word phrase, 2 a word in 40 % of the topics) and
// the way (0 scanning, 1 through the index).
void BM_ScaleSearch(benchmark::State &state)
{
    ScaleContent &c = content();
    const QString query = queries.at(state.range(0));
    auto service = std::make_shared<LocalDbSearchServiceImpl>(c.db, state.range(1) ? c.index : nullptr);
    qsizetype found = 0;
    for (auto _ : state)
        found = runToEnd(service->search(query)).size();
    state.SetLabel(QStringLiteral("%1, %2").arg(query, state.range(1) ? "index" : "scan").toStdString());
    state.counters["results"] = static_cast<double>(found);
    state.counters["index_MB"] = c.indexBytes / 1048576.0;
    state.counters["text_MB"] = c.textBytes / 1048576.0;
    state.counters["index_build_s"] = static_cast<double>(c.indexMs) / 1000.0;
}

// The search list's full results for the same queries, through the index: ranked, each of the
// first results with its line of text, and (for few results) the words in any order and other
// spellings. Argument: the query as above; 3 a misspelt word, 4 three words in another order.
void BM_ScaleFind(benchmark::State &state)
{
    ScaleContent &c = content();
    const QStringList asked{queries.at(0), queries.at(1), queries.at(2), "hyaluronidsae", "vessel blood hyaluronidase"};
    const QString query = asked.at(state.range(0));
    auto service = std::make_shared<LocalDbSearchServiceImpl>(c.db, c.index);
    SearchFindings found;
    for (auto _ : state)
        found = runToEnd(service->find(query));
    state.SetLabel(QStringLiteral("%1, full results").arg(query).toStdString());
    state.counters["results"] = static_cast<double>(found.topics.size());
    state.counters["snippets"] = static_cast<double>(found.details.snippets.size());
    state.counters["suggestions"] = static_cast<double>(found.details.suggestions.size());
    state.counters["index_MB"] = c.indexBytes / 1048576.0;
    state.counters["text_MB"] = c.textBytes / 1048576.0;
}

void BM_ScaleIndexPrefix(benchmark::State &state)
{
    auto service = std::make_shared<LocalDbIndexServiceImpl>(content().db);
    qsizetype found = 0;
    for (auto _ : state)
        found = runToEnd(service->search(QStringLiteral("ca"))).size();
    state.counters["results"] = static_cast<double>(found);
}

// A topic view in a window reads the topic, prepares it with the search term "the" marked, and
// lays it out 900 px wide. Argument: 0 a typical topic (Apple), 1 one of the 320 KB topics.
void BM_ScaleOpenTopic(benchmark::State &state)
{
    ScaleContent &c = content();
    static Subscription keepWorkspace;
    static ProviderContainer container = bench::searchingContainer(
        {localDbProvider.overrideWithValue(c.db),
         assetLoaderProvider.overrideWithValue(std::make_shared<AssetLoader>(bench::ShippedDatabase::assetDirectory()))},
        QStringLiteral("the"), keepWorkspace);
    const QString pick = state.range(0)
                             ? "SELECT id FROM xenon_data ORDER BY length(body) DESC LIMIT 1"
                             : "SELECT data_id AS id FROM xenon_index WHERE title = 'Apple' ORDER BY data_id LIMIT 1";
    const qint64 id = runToEnd(c.db->rawQuery(pick)).value(0).value("id").toLongLong();
    bench::openTopicRounds(state, container, id);
    // Its pages and controllers go while the application still runs.
    static bool registered = false;
    if (!std::exchange(registered, true))
        bench::atShutdown([] {
            container = ProviderContainer();
            keepWorkspace.cancel();
        });
}

// The largest topic's page text, as a topic view prepares it (its title heading and its body).
QString largestTopicText()
{
    const QVariantMap row = runToEnd(content().db->rawQuery(
                                         "SELECT title, body FROM xenon_data ORDER BY length(body) DESC LIMIT 1"))
                                .value(0);
    return "<h2 id=\"topic-name\">" + row.value("title").toString().toHtmlEscaped() + "</h2>" +
           row.value("body").toString();
}

// The worker's share of opening the largest topic: its preparation with "the" marked.
void BM_ScalePrepareLargestTopic(benchmark::State &state)
{
    const QString text = largestTopicText();
    AssetLoader assets(bench::ShippedDatabase::assetDirectory());
    for (auto _ : state)
        benchmark::DoNotOptimize(preparePage(PageKind::topic, text, QString("the"), AppTheme::lightScheme(), &assets));
}

// The UI thread's share of opening the largest topic: QTextDocument::setHtml of the rendered page,
// then the layout 900 px wide.
void BM_ScaleSetHtmlAndLayOutTheLargestTopic(benchmark::State &state)
{
    AssetLoader assets(bench::ShippedDatabase::assetDirectory());
    const PreparedPage prepared = preparePage(PageKind::topic, largestTopicText(), QString("the"),
                                              AppTheme::lightScheme(), &assets);
    const RenderedPage &page = *prepared.rendered;
    for (auto _ : state)
        bench::layOutAsTheView(page);
}

} // namespace

BENCHMARK(BM_ScaleResidentMemoryWithTheWorkspaceAndASearch)->Iterations(1);
BENCHMARK(BM_ScalePrepareLargestTopic)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ScaleSetHtmlAndLayOutTheLargestTopic)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ScaleOpenTopic)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ScaleSearch)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ScaleFind)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ScaleIndexPrefix)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    return bench::runBenchmarks(argc, argv);
}
