// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

// Finding topics on the shipped content: a search for a common and for a rare word, an index
// prefix, the whole index from its query to the shown list, and a root of the browse tree
// expanded until its children are shown.

#include "app/features/browse/browse_view.h"
#include "app/features/search_list/search_list.h"
#include "app/features/search_list/search_list_controller.h"
#include "app/features/search_list/search_list_service.h"
#include "app/shared/services/asset_loader.h"
#include "app/shared/services/local_db.h"
#include "app/shared/services/search_index.h"
#include "app/utils/theme.h"
#include "bench_support.h"

#include <QApplication>
#include <QFile>
#include <QListView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace qly;

namespace {

using bench::runToEnd;

struct Content : bench::ShippedDatabase {
    Content()
    {
        const QString assetDir = assetDirectory();
        container = ProviderContainer({localDbProvider.overrideWithValue(db),
                                       assetLoaderProvider.overrideWithValue(std::make_shared<AssetLoader>(assetDir))});
    }
    ProviderContainer container;
};

Content &content()
{
    static Content c;
    return c;
}

void search(benchmark::State &state, std::shared_ptr<SearchListService> service, const QString &query)
{
    qsizetype found = 0;
    for (auto _ : state)
        found = runToEnd(service->search(query)).size();
    state.counters["results"] = static_cast<double>(found);
}

void BM_SearchCommonWord(benchmark::State &state)
{
    search(state, std::make_shared<LocalDbSearchServiceImpl>(content().db), QStringLiteral("blood"));
}
void BM_SearchRareWord(benchmark::State &state)
{
    search(state, std::make_shared<LocalDbSearchServiceImpl>(content().db), QStringLiteral("spleen"));
}
QCoro::Task<bool> prepared(std::shared_ptr<SearchIndex> index)
{
    co_await index->prepare();
    co_return index->ready();
}

// Through the search index (built once), both ways in one run: the search's own topics (0), and
// the search list's full results (1): ranked, with the first results' lines of text, the words
// in any order and other spellings when few are found. Argument 1: the query.
void BM_SearchThroughTheIndex(benchmark::State &state)
{
    static std::shared_ptr<SearchIndex> index = [] {
        auto made = std::make_shared<SearchIndex>(content().db);
        if (!runToEnd(prepared(made)))
            qFatal("the search index could not be made");
        return made;
    }();
    const QStringList queries{"blood", "spleen", "sore throat", "throat sore cold", "tumeric"};
    const QString query = queries.at(state.range(1));
    auto service = std::make_shared<LocalDbSearchServiceImpl>(content().db, index);
    qsizetype found = 0;
    for (auto _ : state)
        found = state.range(0) ? runToEnd(service->find(query)).topics.size() : runToEnd(service->search(query)).size();
    state.SetLabel(QStringLiteral("%1, %2").arg(query, state.range(0) ? "full results" : "topics").toStdString());
    state.counters["results"] = static_cast<double>(found);
    static const DbRows sizes = runToEnd(content().db->rawQuery(
        "SELECT (SELECT sum(length(CAST(title AS BLOB)) + length(CAST(body AS BLOB))) FROM xenon_data) AS text, "
        "(SELECT sum(pgsize) FROM dbstat WHERE name LIKE 'xenon_search%' OR name LIKE 'xenon_words%' "
        "OR name LIKE 'xenon_terms%' OR name LIKE 'xenon_names%') AS indexed"));
    state.counters["index_to_text"] = sizes.first().value("indexed").toDouble() /
                                      sizes.first().value("text").toDouble();
}

void BM_IndexPrefix(benchmark::State &state)
{
    search(state, std::make_shared<LocalDbIndexServiceImpl>(content().db), QStringLiteral("Ca"));
}

// The index panel's list: the empty query from the service to the laid-out rows on screen.
void BM_FullIndexShown(benchmark::State &state)
{
    Content &c = content();
    qsizetype rows = 0;
    for (auto _ : state) {
        auto controller = std::make_shared<SearchListController>(std::make_shared<LocalDbIndexServiceImpl>(c.db),
                                                                 SearchListController::Config{true, true});
        SearchList list(c.container, controller);
        list.resize(320, 760);
        list.show();
        controller->init();
        while (list.model()->rowCount() == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        list.repaint();
        rows = list.model()->rowCount();
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// "Plant Foods" expanded until its children are shown with their chevrons' answers.
void BM_ExpandBrowseRoot(benchmark::State &state)
{
    Content &c = content();
    int children = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto view = std::make_unique<BrowseView>(c.container);
        view->resize(320, 760);
        view->show();
        while (view->model()->anyBusy())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        state.ResumeTiming();
        BrowseModel *model = view->model();
        model->toggle(6);
        const QModelIndex plants = model->index(1, 0);
        while (model->rowCount(plants) <= 1 || model->anyBusy())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        view->repaint();
        children = model->rowCount(plants);
        state.PauseTiming();
        view.reset();
        for (int i = 0; i < 5; ++i) // the tree's queries are let go, so the next round reads again
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        state.ResumeTiming();
    }
    state.counters["children"] = children;
}

} // namespace

BENCHMARK(BM_SearchCommonWord)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SearchRareWord)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SearchThroughTheIndex)
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_IndexPrefix)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FullIndexShown)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ExpandBrowseRoot)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    return qly::bench::runBenchmarks(argc, argv);
}
