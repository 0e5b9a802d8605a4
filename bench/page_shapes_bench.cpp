// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

// Preparing a page of each hostile shape at 1 and at 4 MB, off the window's thread as the page
// view does: parse, text markers, search marks, the bullet and spacer rules and the renderer's
// conversion (the page size limit lifted, so that the passes themselves are measured). Work that
// grows with the input gives a 4 MB page in about four times the 1 MB page's time; the table at
// the end gives the median of the repetitions and that ratio for every shape.

#include "app/features/html_view/html_view_controller.h"
#include "app/shared/services/asset_loader.h"
#include "app/utils/theme.h"
#include "shapes.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

using namespace qly;

namespace {

std::map<std::string, std::map<int, std::vector<double>>> times; // shape -> megabytes -> ms of each run

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void prepareShape(benchmark::State &state, const shapes::Shape &shape, int megabytes)
{
    const QString page = shape.make(qsizetype(megabytes) * 1024 * 1024);
    const std::optional<QString> term = shape.term ? std::optional<QString>(QString::fromLatin1(shape.term))
                                                   : std::nullopt;
    auto assets = std::make_shared<AssetLoader>(QStringLiteral(QLY_BENCH_ASSET_DIR));
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const PreparedPage prepared = preparePage(PageKind::topic, page, term, AppTheme::lightScheme(), assets.get(),
                                                  {}, std::numeric_limits<qsizetype>::max());
        benchmark::DoNotOptimize(prepared.rendered->html.size());
        times[shape.name][megabytes].push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    state.counters["chars"] = double(page.size());
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (const shapes::Shape &shape : shapes::all())
        for (const int megabytes : {1, 4})
            benchmark::RegisterBenchmark(
                (std::string("BM_PrepareShape/") + shape.name + "/" + std::to_string(megabytes) + "MB").c_str(),
                [&shape, megabytes](benchmark::State &state) { prepareShape(state, shape, megabytes); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->Repetitions(3)
                ->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n%-42s %10s %10s %7s\n", "shape (median of the runs)", "1 MB ms", "4 MB ms", "ratio");
    for (const auto &[name, runs] : times) {
        if (runs.count(1) && runs.count(4)) {
            const double one = median(runs.at(1)), four = median(runs.at(4));
            std::printf("%-42s %10.1f %10.1f %7.2f\n", name.c_str(), one, four, four / one);
        }
    }
    return 0;
}
