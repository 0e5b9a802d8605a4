// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

// A content update of many small statements, the way the reader takes it: downloaded from the
// publisher server on loopback, decoded on a worker, checked and applied in one transaction on
// a copy of the shipped database, with the overlay's progress told. 10,000 and 100,000
// statements: the time should grow in step with the count.

#include "app/features/annotations/mark_keeper.h"
#include "app/features/updates/updates_controller.h"
#include "app/shared/services/api_client.h"
#include "app/shared/services/device_service.h"
#include "app/utils/event_bus.h"
#include "app/utils/html_document.h"
#include "app/utils/text_marks.h"
#include "bench_support.h"
#include "publisher_server/publisher.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace qly;

namespace {

using bench::runToEnd;

QCoro::Task<Device> device()
{
    co_return Device{"bench", "bench", OS::linux};
}

QCoro::Task<bool> downloaded(std::shared_ptr<UpdatesController> controller)
{
    co_await controller->downloadUpdates();
    co_return true;
}

QCoro::Task<bool> keyReset(std::shared_ptr<LocalDb> db)
{
    co_await db->rawQuery(QStringLiteral("UPDATE xenon_config SET val = 'bench-start' WHERE key = 'updatekey'"));
    co_return true;
}

void BM_ApplySmallStatements(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    bench::ShippedDatabase content;
    const DbRows ids = runToEnd(
        content.db->rawQuery(QStringLiteral("SELECT id FROM xenon_data ORDER BY id LIMIT 5000")));
    QStringList statements;
    statements.reserve(count);
    for (int i = 0; i < count; ++i)
        statements << QStringLiteral("UPDATE xenon_data SET title = title WHERE id = %1")
                          .arg(ids.at(i % ids.size()).value(QStringLiteral("id")).toLongLong());
    QTemporaryDir dir;
    publisher::PublisherServer server(
        {publisher::Step{QStringLiteral("bench-start"), QStringLiteral("bench-end"), statements}},
        dir.filePath(QStringLiteral("feedback.jsonl")));
    const quint16 port = server.start(0);
    ProviderContainer container({localDbProvider.overrideWithValue(content.db),
                                 baseApiClientProvider.overrideWithValue(std::make_shared<ApiClient>(
                                     QUrl(QStringLiteral("http://127.0.0.1:%1/api/").arg(port)), device))});
    auto controller = container.read(updatesControllerProvider);
    int progressReports = 0;
    std::vector<Subscription> followed;
    Subscription overlay = container.read(eventBusProvider)->on<NavigationEvent>([&](const NavigationEvent &e) {
        if (e.kind() == NavigationEvent::Kind::showLoading)
            followed.push_back(e.progress()->subscribe([&](const std::optional<double> &) { ++progressReports; }));
    });
    for (auto _ : state) {
        state.PauseTiming();
        runToEnd(keyReset(content.db));
        state.ResumeTiming();
        runToEnd(downloaded(controller));
    }
    state.counters["statements"] = count;
    state.counters["progress_reports"] = static_cast<double>(progressReports) / static_cast<double>(state.iterations());
}

// The reader's marks put back on a corrected topic: the largest shipped topic with N marks spread
// over its text, corrected by a paragraph put in front (so every mark has to be found again); also
// that topic twenty times over, a topic of about 300 KB whose every phrase stands twenty times.
void BM_CarryMarksOntoACorrection(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    bench::ShippedDatabase content;
    const QString shipped = runToEnd(content.db->rawQuery(QStringLiteral(
                                         "SELECT body FROM xenon_data ORDER BY length(body) DESC LIMIT 1")))
                                .value(0)
                                .value(QStringLiteral("body"))
                                .toString();
    const QString body = state.range(1) > 1 ? shipped.repeated(state.range(1)) : shipped;
    HtmlDocument marked = HtmlDocument::parse(body);
    const QString stream = textStreamOf(*marked.body()).text;
    QList<qint64> ids;
    for (int i = 0; i < count; ++i) {
        const qsizetype from = stream.size() * i / count;
        const qsizetype to = std::min(stream.size(), from + 12);
        wrapTextRange(*marked.body(), from, to, [i] {
            auto mark = HtmlNode::element(QStringLiteral("span"));
            mark->setAttribute(QStringLiteral("class"), QStringLiteral("highlight"));
            mark->setAttribute(QStringLiteral("data-annotation"), QString::number(i + 1));
            return mark;
        });
        ids << i + 1;
    }
    const QString oldBody = storedBodyText(marked);
    const QString corrected = QStringLiteral("<p>A corrected edition of this topic.</p>") + body;
    qsizetype kept = 0;
    for (auto _ : state) {
        const CarriedMarks carried = carryMarks(oldBody, corrected, ids);
        kept = carried.kept.size();
        benchmark::DoNotOptimize(carried.body);
    }
    state.counters["marks"] = count;
    state.counters["kept"] = static_cast<double>(kept);
    state.counters["body_kb"] = static_cast<double>(body.size()) / 1024.0;
}

} // namespace

BENCHMARK(BM_CarryMarksOntoACorrection)
    ->Args({10, 1})
    ->Args({100, 1})
    ->Args({100, 20})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ApplySmallStatements)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    return qly::bench::runBenchmarks(argc, argv);
}
