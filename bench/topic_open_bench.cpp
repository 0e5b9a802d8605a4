// Opening a topic end to end: read it from the content database, prepare its HTML with a search
// term, hand it to the text engine and lay it out 900 px wide.

#include "app/features/html_view/desktop_html_view.h"
#include "app/features/html_view/html_renderer.h"
#include "app/features/html_view/html_view_controller.h"
#include "app/features/topic/topic_service.h"
#include "app/shared/services/asset_loader.h"
#include "app/shared/services/local_db.h"
#include "app/utils/theme.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace qly;

namespace {

template <typename T>
T runToEnd(QCoro::Task<T> task)
{
    std::optional<T> result;
    std::exception_ptr failure;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            result = co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
    };
    auto running = runner();
    while (!result && !failure)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*result);
}

struct Setup {
    Setup()
    {
        const QString assetDir = QStringLiteral(QLY_BENCH_ASSET_DIR);
        QFile::copy(assetDir + "/radon0.12", dir.filePath("content.db"));
        LocalDbSqliteImpl::Options options;
        options.baseFolder = [this] { return dir.path(); };
        options.buildNumber = []() -> QCoro::Task<int> { co_return 12; };
        options.loadAsset = [this]() -> QCoro::Task<QByteArray> {
            QFile file(dir.filePath("content.db"));
            file.open(QIODevice::ReadOnly);
            co_return file.readAll();
        };
        db = std::make_shared<LocalDbSqliteImpl>(std::move(options));
        runToEnd([](LocalDbSqliteImpl &d) -> QCoro::Task<bool> {
            co_await d.init();
            co_return true;
        }(*db));
        service = std::make_shared<LocalDbTopicServiceImpl>(db, nullptr);
        assets = std::make_shared<AssetLoader>(assetDir);
        const auto typicalRows = runToEnd(db->rawQuery("SELECT id FROM xenon_data WHERE title = 'Apple' ORDER BY id"));
        typical = typicalRows.value(0).value("id").toLongLong();
        largest = runToEnd(db->rawQuery("SELECT id FROM xenon_data ORDER BY length(body) DESC LIMIT 1"))
                      .value(0)
                      .value("id")
                      .toLongLong();
        browser.resize(900, 700);
    }
    QTemporaryDir dir;
    std::shared_ptr<LocalDbSqliteImpl> db;
    std::shared_ptr<LocalDbTopicServiceImpl> service;
    std::shared_ptr<AssetLoader> assets;
    qint64 typical = 0;
    qint64 largest = 0;
    PageBrowser browser;
};

Setup &setup()
{
    static Setup s;
    return s;
}

void openTopic(benchmark::State &state, bool largestTopic)
{
    Setup &s = setup();
    const qint64 id = largestTopic ? s.largest : s.typical;
    DesktopHtmlViewController controller(id);
    qint64 characters = 0;
    for (auto _ : state) {
        const Topic topic = runToEnd(s.service->byId(id));
        const QString html = "<h2 id=\"topic-name\">" + topic.name() + "</h2>" + topic.body();
        controller.prepare(html, QString("the"), AppTheme::lightScheme());
        RenderedPage page = renderPage(controller.state(), AppTheme::lightScheme(), s.assets.get());
        s.browser.setImages(std::move(page.images));
        s.browser.setHtml(page.html);
        s.browser.document()->setTextWidth(900);
        benchmark::DoNotOptimize(s.browser.document()->size());
        characters = topic.body().size();
    }
    state.counters["body_chars"] = static_cast<double>(characters);
}

void BM_OpenTypicalTopic(benchmark::State &state)
{
    openTopic(state, false);
}
void BM_OpenLargestTopic(benchmark::State &state)
{
    openTopic(state, true);
}

} // namespace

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
