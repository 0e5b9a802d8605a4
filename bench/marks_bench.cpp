// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

// The list of all marks as the reader opens it: ten thousand marks over a thousand topics of the
// shipped content database, each mark standing in its topic's body, from the panel's creation to
// its rows drawn.

#include "app/features/annotations/marks_list.h"
#include "app/features/marks/marks_controller.h"
#include "app/features/marks/marks_view.h"
#include "app/shared/services/user_rows.h"
#include "app/utils/event_bus.h"
#include "app/shared/services/asset_loader.h"
#include "app/shared/services/local_db.h"
#include "bench_support.h"

#include <QApplication>
#include <QListView>

#include <benchmark/benchmark.h>

using namespace qly;

namespace {

using bench::runToEnd;

// Seeds a temporary copy of the content database with marks or notes, then times the panel that
// lists them and the undo of a removal. The constructor writes each mark twice, as a row and as a
// span with the same id in its topic's body, before the container hands that database to views and
// controllers. Every benchmark function builds its own copy ahead of its loop, so seeding is not
// timed. The undo benchmarks remove with the clock stopped and time only the putting back, which
// needs what the removal returned.
struct MarkedDatabase : bench::ShippedDatabase {
    explicit MarkedDatabase(int marks)
    {
        const int perTopic = 10;
        // Ten marks go to each topic found: 10000 asks for 1000 topics, 10 for a single one. A
        // count that is not a multiple of ten is rounded down.
        const DbRows topics = runToEnd(
            db->rawQuery("SELECT id FROM xenon_data ORDER BY id LIMIT ?", QVariantList() << marks / perTopic));
        // One transaction spans all the inserts and updates, so thousands of statements do not
        // each commit on their own.
        QStringList statements{"BEGIN"};
        qint64 id = 1;
        for (const DbRow &topic : topics) {
            const qint64 topicId = topic.value("id").toLongLong();
            // The topic's ten spans are gathered here so that its body is rewritten once, not ten
            // times. They hold no single quote, which would end the SQL literal they are placed
            // in.
            QString added;
            for (int i = 0; i < perTopic; ++i, ++id) {
                statements << QStringLiteral("INSERT INTO xenon_annotation (id, text, type, data_id, created) "
                                             "VALUES (%1, 'marked words %1', 'highlight', %2, %3)")
                                  .arg(id)
                                  .arg(topicId)
                                  .arg(1700000000000 + id);
                added += QStringLiteral("<p><span class=\"highlight\" data-annotation=\"%1\">marked words %1</span></p>")
                             .arg(id);
            }
            statements
                << QStringLiteral("UPDATE xenon_data SET body = body || '%1' WHERE id = %2").arg(added).arg(topicId);
        }
        statements << "COMMIT";
        for (const QString &statement : statements)
            runToEnd(db->rawQuery(statement));
        container = ProviderContainer(
            {localDbProvider.overrideWithValue(db),
             assetLoaderProvider.overrideWithValue(std::make_shared<AssetLoader>(assetDirectory()))});
    }
    ProviderContainer container;
};

void BM_ShowTheListOfAllMarks(benchmark::State &state)
{
    MarkedDatabase data(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto *view = new MarksView(data.container);
        view->resize(300, 800);
        view->show();
        // The wait ends only when every mark has a row, so the database must hold enough topics to
        // carry the requested count.
        while (view->rowTexts().size() < state.range(0))
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        view->list()->viewport()->repaint(); // its first screen drawn
        state.PauseTiming();
        delete view;
        // These turns run with the clock stopped, so events still queued after the view's deletion
        // are not charged to the next round.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.ResumeTiming();
    }
    state.counters["marks"] = static_cast<double>(state.range(0));
}

// Undo of a mark taken off, among ten thousand: the row and the topic's body put back.
void BM_UndoAMarkRemoval(benchmark::State &state)
{
    MarkedDatabase data(10000);
    MarksController marks(data.db, data.container.read(eventBusProvider));
    qint64 id = 1;
    for (auto _ : state) {
        state.PauseTiming();
        const DbRow row = runToEnd(data.db->rawQuery(
                                       "SELECT id, text, type, data_id, created FROM xenon_annotation WHERE id = ?",
                                       QVariantList() << id++))
                              .value(0);
        const TakenMark taken = runToEnd(marks.takeOff(Annotation::fromJson(QJsonObject::fromVariantMap(row))));
        state.ResumeTiming();
        // runToEnd keeps its result in an optional and needs a value, hence the bool. The
        // controller and mark are passed as parameters, which the coroutine keeps in its own
        // frame.
        runToEnd([](MarksController *controller, TakenMark mark) -> QCoro::Task<bool> {
            co_await controller->putBack(mark);
            co_return true;
        }(&marks, taken));
    }
}

// Undo of a note deleted, among ten thousand notes.
void BM_UndoANoteDeletion(benchmark::State &state)
{
    MarkedDatabase data(10);
    QStringList values;
    // Notes spread evenly over data_id 1 to 500, twenty each: note 499 gets 500 and note 500 gets
    // 1.
    for (int i = 1; i <= 10000; ++i)
        values << QStringLiteral("(%1, 'note %1', %2, %3)").arg(i).arg(1700000000000 + i).arg(i % 500 + 1);
    runToEnd(data.db->rawQuery("INSERT INTO xenon_note (id, text, date, data_id) VALUES " + values.join(",")));
    qint64 id = 1;
    for (auto _ : state) {
        state.PauseTiming();
        const TakenRows taken = runToEnd(takeRows(data.db, LocalDbTableNames::note, "id = ?", QVariantList() << id++));
        state.ResumeTiming();
        runToEnd([](std::shared_ptr<LocalDb> db, TakenRows rows) -> QCoro::Task<bool> {
            co_await putRowsBack(db, rows);
            co_return true;
        }(data.db, taken));
    }
}

} // namespace

// The fixed count keeps the ids taken to 1 through 20, well inside the seeded rows, and bounds the
// untimed removals too.
BENCHMARK(BM_UndoAMarkRemoval)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_UndoANoteDeletion)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ShowTheListOfAllMarks)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    return qly::bench::runBenchmarks(argc, argv);
}
