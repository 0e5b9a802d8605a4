// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

// The UI thread's share of showing a page: QTextDocument::setHtml and the layout 900 px wide, for
// every shipped topic (median and 99th percentile of the topics), for the 320 KB topic of the scale
// database and for the fuzz corpus's largest pages; and the longest pause of a 1 ms timer while a
// real DesktopHtmlView opens those large pages (its preparation runs on a worker, so the pause is
// what the reader would notice).

#include "app/features/html_view/desktop_html_view.h"
#include "app/features/html_view/html_renderer.h"
#include "app/features/html_view/html_view_controller.h"
#include "app/shared/services/asset_loader.h"
#include "app/utils/theme.h"
#include "bench_support.h"
#include "shapes.h"
#include "topic_page.h"
#include "support/content_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <benchmark/benchmark.h>

using namespace qly;

namespace {

struct Page {
    QString name;
    QString text; // the page's text as a topic view gives it
    RenderedPage rendered;
};

RenderedPage rendered(const QString &text, AssetLoader &assets)
{
    PreparedPage prepared = preparePage(PageKind::topic, text, QString("the"), AppTheme::lightScheme(), &assets);
    return std::move(*prepared.rendered);
}

QString topicText(const QString &title, const QString &body)
{
    return "<h2 id=\"topic-name\">" + title.toHtmlEscaped() + "</h2>" + body;
}

// Every shipped topic, prepared as the view's worker prepares it (once for the whole run).
const std::vector<Page> &shippedPages()
{
    static const std::vector<Page> pages = [] {
        std::vector<Page> out;
        bench::ShippedDatabase shipped;
        AssetLoader assets(bench::ShippedDatabase::assetDirectory());
        const DbRows rows = bench::runToEnd(shipped.db->rawQuery("SELECT title, body FROM xenon_data ORDER BY id"));
        out.reserve(std::size_t(rows.size()));
        for (const DbRow &row : rows) {
            const QString text = topicText(row.value("title").toString(), row.value("body").toString());
            out.push_back({row.value("title").toString(), text, rendered(text, assets)});
        }
        return out;
    }();
    return pages;
}

// The largest topic of the scale database (made by scale_bench on its first run), when there is one.
std::optional<QString> scaleTopic()
{
    const QString path = QStringLiteral(QLY_BENCH_SCALE_DIR "/radon-scale");
    if (!QFileInfo::exists(path))
        return std::nullopt;
    sqlite3 *db = nullptr;
    std::optional<QString> text;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT title, body FROM xenon_data ORDER BY length(body) DESC LIMIT 1", -1,
                               &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            const auto column = [&](int i) {
                return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, i)),
                                         sqlite3_column_bytes(statement, i));
            };
            text = topicText(column(0), column(1));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return text;
}

// The large pages: the scale topic (0), then the fuzz corpus's three largest pages.
const std::vector<Page> &largePages()
{
    static const std::vector<Page> pages = [] {
        std::vector<Page> out;
        AssetLoader assets(bench::ShippedDatabase::assetDirectory());
        if (const auto scale = scaleTopic())
            out.push_back({"scale topic", *scale, rendered(*scale, assets)});
        else
            out.push_back({"no scale database", QString(), {}});
        QFileInfoList corpus =
            QDir(QStringLiteral(QLY_BENCH_SOURCE_DIR "/fuzz/corpus")).entryInfoList(QDir::Files, QDir::Size);
        for (qsizetype i = 0; i < std::min<qsizetype>(3, corpus.size()); ++i) {
            QFile file(corpus[i].filePath());
            file.open(QIODevice::ReadOnly);
            const QString text = QString::fromUtf8(file.readAll());
            out.push_back({corpus[i].fileName(), text, rendered(text, assets)});
        }
        return out;
    }();
    return pages;
}

// What DesktopHtmlView::setPage does with the document: the style sheet, setHtml, then the layout
// at the view's width. Returns the nanoseconds it took.
qint64 giveToDocument(const RenderedPage &page)
{
    QElapsedTimer clock;
    clock.start();
    bench::layOutAsTheView(page);
    return clock.nsecsElapsed();
}

double percentile(std::vector<qint64> values, double p)
{
    std::sort(values.begin(), values.end());
    const auto at = std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5));
    return double(values[at]) / 1e6;
}

void BM_ShippedTopicsToTheDocument(benchmark::State &state)
{
    const std::vector<Page> &pages = shippedPages();
    std::vector<qint64> times;
    for (auto _ : state) {
        times.clear();
        for (const Page &page : pages)
            times.push_back(giveToDocument(page.rendered));
    }
    state.counters["topics"] = double(pages.size());
    state.counters["median_ms"] = percentile(times, 0.5);
    state.counters["p99_ms"] = percentile(times, 0.99);
    state.counters["max_ms"] = percentile(times, 1.0);
}

void BM_LargePageToTheDocument(benchmark::State &state)
{
    const Page &page = largePages().at(std::size_t(state.range(0)));
    if (page.text.isEmpty()) {
        state.SkipWithError("no scale database: run scale_bench once");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(giveToDocument(page.rendered));
    state.SetLabel(page.name.toStdString());
    state.counters["page_kb"] = double(page.text.toUtf8().size()) / 1024;
}

// The longest pause of the UI thread while a real view opens a large page: a 1 ms timer's
// longest gap from the view's making until the page is laid out whole.
void BM_LongestPauseOpeningLargePage(benchmark::State &state)
{
    const Page &page = largePages().at(std::size_t(state.range(0)));
    if (page.text.isEmpty()) {
        state.SkipWithError("no scale database: run scale_bench once");
        return;
    }
    test::ContentFixture fixture(
        R"sql(INSERT INTO xenon_data (id, parent, title, body) VALUES (100, 0, 'Page', '<p>x</p>');)sql");
    double longest = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        qint64 last = 0;
        qint64 gap = 0;
        QTimer ticks;
        ticks.setInterval(1);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            gap = std::max(gap, now - last);
            last = now;
        });
        clock.start();
        ticks.start();
        auto view = std::make_unique<DesktopHtmlView>(fixture.container, PageKey{PageKind::topic, 100}, page.text);
        view->resize(900, 700);
        view->show();
        while (view->renderedHtml().isEmpty() || view->progressBar()->isVisible())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        view->repaint();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        gap = std::max(gap, clock.nsecsElapsed() - last);
        longest = std::max(longest, double(gap) / 1e6);
        state.PauseTiming();
        view.reset();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        state.ResumeTiming();
    }
    state.SetLabel(page.name.toStdString());
    state.counters["longest_pause_ms"] = longest;
}

// The longest wait of the window's thread while a page of each hostile shape prepares in a real
// view (a 5 ms timer's longest gap between two ticks, from the new text until the page is
// prepared; QTextDocument's own layout afterwards is not counted). Argument: the page's size in
// KB. The counter is the worst shape's; the label names it.
void BM_LongestWaitWhileAHostileShapePrepares(benchmark::State &state)
{
    const qsizetype size = state.range(0) * 1000;
    test::ContentFixture fixture(
        R"sql(INSERT INTO xenon_data (id, parent, title, body) VALUES (1, 0, 'Page', '<p>x</p>');)sql");
    double worst = 0;
    std::string worstShape;
    for (auto _ : state) {
        for (const shapes::Shape &shape : shapes::all()) {
            state.PauseTiming();
            fixture.home->search(shape.term ? QString::fromLatin1(shape.term) : QString());
            const QString body = shape.make(size);
            auto view = std::make_unique<DesktopHtmlView>(fixture.container, PageKey{PageKind::topic, 1},
                                                          QStringLiteral("<p>x</p>"));
            view->resize(900, 700);
            view->show();
            while (view->renderedHtml().isEmpty() || view->preparing())
                QCoreApplication::processEvents(QEventLoop::AllEvents);
            state.ResumeTiming();
            QElapsedTimer clock;
            clock.start();
            qint64 last = 0, longest = 0;
            bool preparingBefore = false;
            QTimer tick;
            tick.setInterval(5);
            QObject::connect(&tick, &QTimer::timeout, [&] {
                const qint64 now = clock.elapsed();
                if (preparingBefore && view->preparing())
                    longest = std::max(longest, now - last);
                last = now;
                preparingBefore = view->preparing();
            });
            tick.start();
            const QString before = view->renderedHtml();
            view->setText(body);
            while (view->renderedHtml() == before || view->preparing())
                QCoreApplication::processEvents(QEventLoop::AllEvents);
            tick.stop();
            if (double(longest) > worst) {
                worst = double(longest);
                worstShape = shape.name;
            }
            state.PauseTiming();
            view.reset();
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents(QEventLoop::AllEvents);
            state.ResumeTiming();
        }
    }
    state.SetLabel(worstShape);
    state.counters["longest_wait_ms"] = worst;
}

} // namespace

BENCHMARK(BM_ShippedTopicsToTheDocument)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_LargePageToTheDocument)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_LongestPauseOpeningLargePage)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LongestWaitWhileAHostileShapePrepares)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char **argv)
{
    return bench::runBenchmarks(argc, argv);
}
