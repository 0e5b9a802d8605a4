// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

// Finding and opening at the reader's pace, through the real views and real input events, each
// beside the way it went before in the same run:
// - a keystroke in the search field to the list of quick matches on screen, at 30,000 topics
//   (content_builder --scale, shared with scale_bench), and before: the keystroke to the full
//   results, which came only after the 700 ms pause and the search;
// - a click on a result to the page's first screen in the workspace over the shipped content,
//   and before: the same opening after the wait for the double-click interval and the 150 ms
//   fade of the old page, replayed with their timings;
// - the second click of a double click, which takes the first opening back and opens a new
//   tab, to the new tab's first screen, and before: the new tab opened at once, with nothing to
//   take back.

#include "app/features/home/home_controller.h"
#include "app/features/home/home_view.h"
#include "app/features/home/home_view_navigator_body.h"
#include "app/features/home/home_view_side_bar.h"
#include "app/features/html_view/desktop_html_view.h"
#include "app/features/html_view/html_view.h"
#include "app/features/search/search_view.h"
#include "app/features/search_list/quick_matches.h"
#include "app/features/search_list/search_list.h"
#include "app/features/search_list/search_list_controller.h"
#include "app/features/search_list/search_list_service.h"
#include "app/features/topic/topic_controller.h"
#include "app/features/topic/topic_view.h"
#include "app/shared/services/asset_loader.h"
#include "app/shared/services/search_index.h"
#include "app/shared/views/route_stack.h"
#include "app/shared/views/textfield.h"
#include "bench_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QProgressBar>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <benchmark/benchmark.h>

using namespace qly;

namespace {

using bench::runToEnd;

QCoro::Task<bool> prepared(std::shared_ptr<SearchIndex> index)
{
    co_await index->prepare();
    co_return index->ready();
}

void spin(int turns = 1)
{
    for (int i = 0; i < turns; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// ------------------------------------------------------------------ typing at 30,000 topics

struct ScaleSearch {
    ScaleSearch()
    {
        db = bench::openScaleDatabase();
        index = std::make_shared<SearchIndex>(db);
        if (!runToEnd(prepared(index)))
            qFatal("the search index could not be made");
        container = ProviderContainer(
            {localDbProvider.overrideWithValue(db), searchIndexProvider.overrideWithValue(index)});
        quick = container.read(quickMatchesProvider);
        QElapsedTimer clock;
        clock.start();
        const long rssBefore = bench::residentKilobytes();
        quick->prepare();
        while (!quick->ready())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        buildMs = clock.elapsed();
        while (clock.elapsed() < buildMs + 1500) // quiet long enough to hand back what the build freed
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        tableMB = static_cast<double>(bench::residentKilobytes() - rssBefore) / 1024.0;
        topics = runToEnd(db->rawQuery("SELECT count(*) AS n FROM xenon_data")).value(0).value("n").toDouble();
        controller = std::make_shared<SearchListController>(container.read(searchServiceProvider),
                                                            SearchListController::Config{false, false},
                                                            SearchListController::defaultDebounce, quick);
        list = new SearchList(container, controller);
        list->resize(320, 760);
        list->show();
        spin(5);
    }
    QLineEdit *field() const { return static_cast<QLineEdit *>(list->field()->editor()); }

    std::shared_ptr<LocalDbSqliteImpl> db;
    std::shared_ptr<SearchIndex> index;
    ProviderContainer container;
    std::shared_ptr<QuickMatches> quick;
    std::shared_ptr<SearchListController> controller;
    SearchList *list = nullptr;
    qint64 buildMs = 0;
    double tableMB = 0; // what the program grew by while the table was read and built (RSS)
    double topics = 0;
};

ScaleSearch &scaleSearch()
{
    static std::unique_ptr<ScaleSearch> s;
    if (!s) {
        s = std::make_unique<ScaleSearch>();
        bench::atShutdown([] {
            delete s->list;
            s.reset();
        });
    }
    return *s;
}

// What a reader types; the last key of each is the timed one.
const QStringList typed{"liver", "lungs", "turmeric", "cold", "blood vessel", "sore throat", "vitamin", "pneumonia"};

// Argument: 0 to the quick matches on screen (now), 1 to the full results on screen (before:
// they came after the pause and the search; the quick matches are not shown then).
void BM_KeystrokeToAResultList(benchmark::State &state)
{
    ScaleSearch &s = scaleSearch();
    const bool before = state.range(0) == 1;
    int next = 0;
    qsizetype rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString word = typed.at(next++ % typed.size());
        s.field()->setFocus();
        s.field()->clear();
        spin(3);
        QTest::keyClicks(s.field(), word.chopped(1));
        // The searches of the keys before the last are out of date once it comes: let them pass.
        while (before && s.controller->state().kind() == SearchListState::Kind::searching)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        spin(3);
        state.ResumeTiming();
        QTest::keyClick(s.field(), word.back().toLatin1());
        if (before) {
            while (s.controller->state().kind() != SearchListState::Kind::searched)
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        }
        spin();
        s.list->list()->viewport()->repaint(); // on screen, as the reader sees it
        rows = s.list->model()->rowCount();
        if (!before && !s.list->showsProvisional()) {
            state.SkipWithError("no quick matches for a word");
            break;
        }
    }
    state.SetLabel(before ? "before: the full results after the pause" : "now: the quick matches");
    state.counters["topics"] = s.topics;
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["table_build_ms"] = static_cast<double>(s.buildMs);
    state.counters["table_rss_MB"] = s.tableMB;
}

// The lookup alone, for one letter (the query with the most matches), for the words above, and
// for misspelled words (nothing holds them: every entry of about their length is measured).
void BM_QuickMatchesLookup(benchmark::State &state)
{
    ScaleSearch &s = scaleSearch();
    const QStringList queries = state.range(0) == 1   ? typed
                                : state.range(0) == 2 ? QStringList{"tumeric", "galbladder", "celebellum", "pnuemonia"}
                                                      : QStringList{"a", "e", "s"};
    int next = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(s.quick->find(queries.at(next++ % queries.size())));
    state.SetLabel(state.range(0) == 1 ? "words" : state.range(0) == 2 ? "misspelled words" : "one letter");
}

// ------------------------------------------------------------------ clicks in the workspace

struct ClickWorkspace : bench::ShippedDatabase {
    ClickWorkspace()
    {
        container = ProviderContainer(
            {localDbProvider.overrideWithValue(db),
             assetLoaderProvider.overrideWithValue(std::make_shared<AssetLoader>(assetDirectory()))});
        routeStack.setHome(view = new HomeView(container));
        routeStack.resize(1280, 800);
        routeStack.show();
        home = container.read(homeControllerProvider);
        home->onDestinationSelected(1);
        settle();
        list = view->sideBar()->findChild<SearchView *>()->list();
        // A topic of ordinary length or longer (half of the encyclopedia's are shorter than 640
        // characters) to come back to, in the main tab.
        home->openTopic(runToEnd(db->rawQuery("SELECT id FROM xenon_data WHERE length(body) BETWEEN 640 AND 20000 "
                                              "ORDER BY id LIMIT 1"))
                            .value(0)
                            .value("id")
                            .toLongLong());
        waitForPage(home->state().openedTabs.first().openedTopic());
        auto *field = static_cast<QLineEdit *>(list->field()->editor());
        field->setFocus();
        QTest::keyClicks(field, "liver");
        while (container.read(searchControllerProvider)->state().kind() != SearchListState::Kind::searched)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        settle();
    }
    static void settle()
    {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }
    // The selected page shows the topic's text, laid out and painted.
    bool showsPage(qint64 id) const
    {
        auto *page = qobject_cast<TopicTabPage *>(view->body()->pages()->currentWidget());
        TopicView *topic = page ? page->currentTopicView() : nullptr;
        HtmlView *html = topic && topic->controller().topicId() == id ? topic->htmlView() : nullptr;
        DesktopHtmlView *shown = html ? html->page() : nullptr;
        if (!shown || shown->renderedHtml().isEmpty() || shown->progressBar()->isVisible() ||
            shown->browser()->document()->isEmpty())
            return false;
        shown->browser()->viewport()->repaint();
        return true;
    }
    void waitForPage(qint64 id) const
    {
        while (!showsPage(id))
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    // The result rows in turn, skipping the topic the main tab shows (its page is kept).
    int nextRow()
    {
        const int rows = list->model()->rowCount();
        int row = next++ % std::min(rows, 40);
        if (topicAt(row) == home->state().openedTabs.first().openedTopic())
            row = next++ % std::min(rows, 40);
        return row;
    }
    qint64 topicAt(int row) const
    {
        return list->model()->index(row).data(SearchResultsModel::TopicIdRole).toLongLong();
    }
    QPoint rowPoint(int row)
    {
        const QModelIndex index = list->model()->index(row);
        list->list()->scrollTo(index);
        return list->list()->visualRect(index).center();
    }
    // Back to one tab showing what it showed, as between a reader's clicks.
    void reset()
    {
        while (home->state().openedTabs.size() > 1)
            home->removeTopicTab(home->state().openedTabs.size() - 1);
        settle();
        // The double-click interval of the click before is over: the next click is a first one.
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < QApplication::doubleClickInterval() + 20)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    ProviderContainer container;
    RouteStack routeStack;
    HomeView *view = nullptr;
    std::shared_ptr<HomeController> home;
    SearchList *list = nullptr;
    int next = 0;
};

ClickWorkspace &clickWorkspace()
{
    static std::unique_ptr<ClickWorkspace> w;
    if (!w) {
        w = std::make_unique<ClickWorkspace>();
        bench::atShutdown([] { w.reset(); });
    }
    return *w;
}

// Argument: 0 the click as it opens now; 1 before: the opening waited for the double-click
// interval, and the old page's picture then faded out over the new one for 150 ms.
void BM_ClickOnAResultToThePagesFirstScreen(benchmark::State &state)
{
    ClickWorkspace &w = clickWorkspace();
    const bool before = state.range(0) == 1;
    constexpr int oldFadeMs = 150;
    for (auto _ : state) {
        state.PauseTiming();
        w.reset();
        const int row = w.nextRow();
        const qint64 id = w.topicAt(row);
        const QPoint at = w.rowPoint(row);
        state.ResumeTiming();
        if (!before) {
            QTest::mouseClick(w.list->list()->viewport(), Qt::LeftButton, {}, at);
            w.waitForPage(id);
        } else {
            QElapsedTimer clock;
            clock.start();
            bool opened = false;
            QTimer::singleShot(QApplication::doubleClickInterval(), [&] {
                w.home->openTopic(id);
                opened = true;
            });
            while (!opened)
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
            w.waitForPage(id);
            const qint64 shownAt = clock.elapsed();
            while (clock.elapsed() < shownAt + oldFadeMs) // the old page faded out over it
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        }
    }
    state.SetLabel(before ? "before: the interval, the opening, the fade" : "now: the click opens");
    state.counters["double_click_interval_ms"] = QApplication::doubleClickInterval();
}

// Argument: 0 the second click of a double click on the row whose first click opened the topic
// in the main tab (the opening taken back, the new tab made), to the new tab's first screen;
// 1 before: the new tab opened at once, nothing having been opened by the first click.
void BM_DoubleClickOnAResultToTheNewTabsFirstScreen(benchmark::State &state)
{
    ClickWorkspace &w = clickWorkspace();
    const bool takeBack = state.range(0) == 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.reset();
        const int row = w.nextRow();
        const qint64 id = w.topicAt(row);
        const QPoint at = w.rowPoint(row);
        if (takeBack) {
            QTest::mouseClick(w.list->list()->viewport(), Qt::LeftButton, {}, at);
            w.waitForPage(id);
        }
        state.ResumeTiming();
        if (takeBack) {
            QTest::mouseDClick(w.list->list()->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(w.list->list()->viewport(), Qt::LeftButton, {}, at);
        } else {
            w.home->openTopic(id, true);
        }
        while (w.home->state().openedTabs.size() != 2)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        w.waitForPage(id);
    }
    state.SetLabel(takeBack ? "now: taken back, then the new tab" : "before: the new tab alone");
}

} // namespace

BENCHMARK(BM_QuickMatchesLookup)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_KeystrokeToAResultList)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(16)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_KeystrokeToAResultList)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ClickOnAResultToThePagesFirstScreen)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_DoubleClickOnAResultToTheNewTabsFirstScreen)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    return bench::runBenchmarks(argc, argv);
}
