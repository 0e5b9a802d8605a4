// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

// The workspace as a reader uses it: a window with the home view over the shipped content
// database, ten topic tabs open, then one more topic opened on a new tab, or a switch between
// open tabs; and a start that reopens the 500 tabs the reader kept.

#include "app/features/home/home_controller.h"
#include "app/features/home/home_view.h"
#include "app/features/home/tab_controller.h"
#include "app/features/html_view/desktop_html_view.h"
#include "app/features/html_view/html_view.h"
#include "app/features/topic/topic_view.h"
#include "app/shared/services/asset_loader.h"
#include "app/shared/services/local_db.h"
#include "app/shared/services/local_storage.h"
#include "app/shared/services/reader_settings.h"
#include "app/shared/views/route_stack.h"
#include "app/utils/memory_release.h"
#include "app/utils/theme.h"
#include "bench_support.h"
#include "support/fake_plugins.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace qly;

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define QLY_LEAK_CHECK 1
#endif

namespace {

using bench::runToEnd;

// How many providers the container holds at the moment.
struct LiveProviders final : ProviderObserver {
    void didAddProvider(const ProviderBase &, const std::any &) override { ++alive; }
    void didDisposeProvider(const ProviderBase &) override { --alive; }
    int alive = 0;
};

struct BenchWorkspace : bench::ShippedDatabase {
    BenchWorkspace()
    {
        const QString assetDir = assetDirectory();
        container = ProviderContainer({localDbProvider.overrideWithValue(db),
                                       assetLoaderProvider.overrideWithValue(std::make_shared<AssetLoader>(assetDir))},
                                      {live});
        // Topics of ordinary length or longer (half of the encyclopedia's are shorter than 640
        // characters).
        for (const QVariantMap &row : runToEnd(db->rawQuery(
                 "SELECT id FROM xenon_data WHERE length(body) BETWEEN 640 AND 20000 ORDER BY id LIMIT 600")))
            topics << row.value("id").toLongLong();
        routeStack.setHome(view = new HomeView(container));
        routeStack.resize(1280, 800);
        routeStack.show();
        home = container.read(homeControllerProvider);
        settle();
        startKilobytes = bench::residentKilobytes();
        startProviders = live->alive;
        openTabs();
    }

    // Ten tabs open, as the workspace starts with.
    void openTabs()
    {
        while (home->state().openedTabs.size() < 10)
            openAndWait(nextTopic(), true);
    }

    // Until nothing is left to do: deferred deletions and the disposal of unwatched providers.
    static void settle()
    {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }

    // A topic no tab shows, so that a new tab is added rather than one replaced.
    qint64 nextTopic()
    {
        qint64 id = topics.at(next++ % topics.size());
        while (home && home->state().topicOpened(id))
            id = topics.at(next++ % topics.size());
        return id;
    }

    // The selected tab's page, once its text is laid out.
    const QTextDocument *shownPage() const
    {
        auto *page = qobject_cast<TopicTabPage *>(view->body()->pages()->currentWidget());
        TopicView *topic = page ? page->currentTopicView() : nullptr;
        HtmlView *html = topic ? topic->htmlView() : nullptr;
        DesktopHtmlView *shown = html ? html->page() : nullptr;
        if (!shown || shown->renderedHtml().isEmpty() || shown->progressBar()->isVisible())
            return nullptr;
        const QTextDocument *document = shown->browser()->document();
        return document->isEmpty() ? nullptr : document;
    }

    void openAndWait(qint64 id, bool newTab)
    {
        home->openTopic(id, newTab);
        const QTextDocument *document = nullptr;
        while (!(document = shownPage()))
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        benchmark::DoNotOptimize(document->size()); // the whole layout, not only the visible part
    }

    std::shared_ptr<LiveProviders> live = std::make_shared<LiveProviders>();
    long startKilobytes = 0;
    int startProviders = 0;
    ProviderContainer container;
    RouteStack routeStack;
    HomeView *view = nullptr;
    std::shared_ptr<HomeController> home;
    QList<qint64> topics;
    int next = 0;
};

BenchWorkspace &workspace()
{
    // Its widgets go while the application still runs, not among the statics after it.
    static std::unique_ptr<BenchWorkspace> w;
    if (!w) {
        w = std::make_unique<BenchWorkspace>();
        bench::atShutdown([] { w.reset(); });
    }
    return *w;
}

void BM_OpenTopicOnANewTabBesideTenTabs(benchmark::State &state)
{
    BenchWorkspace &w = workspace();
    w.openTabs();
    for (auto _ : state) {
        w.openAndWait(w.nextTopic(), true);
        state.PauseTiming();

        w.home->closeCurrentTab();
        for (int i = 0; i < 5; ++i) // the closed tab's controllers go
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        state.ResumeTiming();
    }
    state.counters["tabs"] = static_cast<double>(w.home->state().openedTabs.size());
}

void BM_SwitchBetweenOpenTabs(benchmark::State &state)
{
    BenchWorkspace &w = workspace();
    w.openTabs();
    int page = 1;
    for (auto _ : state) {
        page = page % 10 + 1;
        w.home->tabController()->animateTo(page);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        w.view->repaint(); // the newly shown page painted, as the reader sees it
        benchmark::DoNotOptimize(w.shownPage());
    }
}

void BM_ResidentMemoryWithTenTabs(benchmark::State &state)
{
    BenchWorkspace &w = workspace();
    for (auto _ : state)
        benchmark::DoNotOptimize(w.home->state().openedTabs.size());
    state.counters["rss_MB"] = static_cast<double>(bench::residentKilobytes()) / 1024.0;
    state.counters["tabs"] = static_cast<double>(w.home->state().openedTabs.size());
}

// Every tab closed: what the tabs held is let go (their views, page controllers, print
// servers and providers). The two memory readings run first, on the workspace as it started
// with its ten tabs; the benchmarks after them open the tabs again.
void BM_ResidentMemoryAfterClosingTheTabs(benchmark::State &state)
{
    BenchWorkspace &w = workspace();
    const int openProviders = w.live->alive;
    const int releasesBefore = freedMemoryReleases();
    for (auto _ : state) {
        while (!w.home->state().openedTabs.isEmpty())
            w.home->removeTopicTab(0);
        BenchWorkspace::settle();
    }
    // Read as a reader's system sees the program a moment later, once it has been quiet long
    // enough to hand back what it freed.
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    state.counters["memory_releases"] = freedMemoryReleases() - releasesBefore;
#ifdef QLY_LEAK_CHECK
    // Built with the address sanitizer: whatever the closed tabs left unreachable is reported
    // now, while the workspace still runs.
    state.counters["leak_check_failed"] = __lsan_do_recoverable_leak_check();
#endif
    state.counters["rss_start_MB"] = static_cast<double>(w.startKilobytes) / 1024.0;
    state.counters["rss_after_MB"] = static_cast<double>(bench::residentKilobytes()) / 1024.0;
    state.counters["providers_start"] = w.startProviders;
    state.counters["providers_open"] = openProviders;
    state.counters["providers_after"] = w.live->alive;
}

// A start with "Reopen my tabs at start" on and `state.range(0)` tabs kept, the middle one
// selected: from the workspace's making to a window that has every tab in its strip, the
// selected tab's page laid out, and answers the next event at once.
void BM_ReopenKeptTabsAtStart(benchmark::State &state)
{
    bench::ShippedDatabase shipped;
    QList<qint64> topics;
    const qint64 wanted = state.range(0);
    for (const QVariantMap &row : runToEnd(shipped.db->rawQuery(
             "SELECT id FROM xenon_data WHERE length(body) BETWEEN 640 AND 20000 ORDER BY id LIMIT ?", {wanted})))
        topics << row.value("id").toLongLong();
    QJsonArray ids;
    for (qint64 id : topics)
        ids.append(static_cast<double>(id));
    const int selected = static_cast<int>(topics.size() / 2);
    std::vector<double> titlesMs;
    const QString kept = QString::fromUtf8(
        QJsonDocument(QJsonObject{{"topics", ids}, {"selected", selected}}).toJson(QJsonDocument::Compact));
    for (auto _ : state) {
        state.PauseTiming();
        auto preferences = std::make_shared<test::MemoryPreferences>();
        preferences->values = {{"saw_tutorial", true}, {"reopen_tabs", true}, {"open_tabs", kept}};
        auto storage = std::make_shared<LocalStoragePrefsImpl>([preferences] { return preferences; });
        runToEnd(bench::initialised(storage));
        ProviderContainer container({localDbProvider.overrideWithValue(shipped.db),
                                     localStorageProvider.overrideWithValue(storage),
                                     assetLoaderProvider.overrideWithValue(
                                         std::make_shared<AssetLoader>(bench::ShippedDatabase::assetDirectory()))});
        auto settings = container.read(readerSettingsProvider);
        runToEnd([](std::shared_ptr<ReaderSettings> s) -> QCoro::Task<bool> {
            co_await s->load();
            co_return true;
        }(settings));
        auto routeStack = std::make_unique<RouteStack>();
        routeStack->resize(1280, 800);
        state.ResumeTiming();

        auto *view = new HomeView(container);
        routeStack->setHome(view);
        routeStack->show();
        auto home = container.read(homeControllerProvider);
        auto ready = [&] {
            if (home->state().openedTabs.size() != topics.size() || home->selectedPage() != selected)
                return false;
            if (view->body()->tabBar()->tabs().size() != topics.size() + 1)
                return false;
            auto *page = qobject_cast<TopicTabPage *>(view->body()->pages()->currentWidget());
            TopicView *topic = page ? page->currentTopicView() : nullptr;
            HtmlView *html = topic ? topic->htmlView() : nullptr;
            DesktopHtmlView *shown = html ? html->page() : nullptr;
            return shown && !shown->renderedHtml().isEmpty() && !shown->progressBar()->isVisible() &&
                   !shown->browser()->document()->isEmpty();
        };
        while (!ready())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Responsive: the next event is answered at once.
        bool answered = false;
        QTimer::singleShot(0, [&] { answered = true; });
        while (!answered)
            QCoreApplication::processEvents(QEventLoop::AllEvents);

        state.PauseTiming();
        // Apart from the timing: how long until every tab is titled by its topic's name.
        QElapsedTimer titling;
        titling.start();
        auto titled = [&] {
            for (HomeViewTab *tab : view->body()->tabBar()->tabs())
                if (static_cast<ElidedLabel *>(tab->title())->text() == QLatin1String("Loading..."))
                    return false;
            return true;
        };
        while (!titled())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        titlesMs.push_back(static_cast<double>(titling.elapsed()));
        routeStack.reset();
        home.reset();
        BenchWorkspace::settle();
        state.ResumeTiming();
    }
    state.counters["tabs"] = static_cast<double>(topics.size());
    std::sort(titlesMs.begin(), titlesMs.end());
    state.counters["all_titled_after_ms"] = titlesMs.empty() ? 0 : titlesMs.at(titlesMs.size() / 2);
}

} // namespace

BENCHMARK(BM_ReopenKeptTabsAtStart)
    ->Arg(50)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ResidentMemoryWithTenTabs)->Iterations(1);
BENCHMARK(BM_ResidentMemoryAfterClosingTheTabs)->Iterations(1);
BENCHMARK(BM_OpenTopicOnANewTabBesideTenTabs)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SwitchBetweenOpenTabs)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    return qly::bench::runBenchmarks(argc, argv);
}
