// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

// Translating a topic as a reader does: the language is chosen in the workspace, the shown topic
// view posts its HTML to the local translation server (a separate process over Apertium), and
// the answer is prepared, rendered and laid out 900 px wide.

#include "app/features/home/home_controller.h"
#include "app/features/html_view/desktop_html_view.h"
#include "app/features/html_view/html_view.h"
#include "app/features/topic/topic_view.h"
#include "app/shared/services/api_client.h"
#include "app/shared/services/asset_loader.h"
#include "app/shared/services/device_service.h"
#include "app/shared/services/translation_service.h"
#include "bench_support.h"

#include <QApplication>
#include <QProcess>
#include <QProgressBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextDocument>
#include <QThread>

#include <benchmark/benchmark.h>

using namespace qly;
using bench::runToEnd;

namespace {

QCoro::Task<Device> device()
{
    co_return Device{"bench", "bench", OS::linux};
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

struct Setup : bench::ShippedDatabase {
    Setup()
    {
        const quint16 port = freePort();
        server.start(QStringLiteral(QLY_TRANSLATION_SERVER), {QStringLiteral("--port"), QString::number(port)});
        server.waitForReadyRead(10000); // its first line: listening, engines starting
        container = ProviderContainer(
            {localDbProvider.overrideWithValue(db),
             assetLoaderProvider.overrideWithValue(std::make_shared<AssetLoader>(assetDirectory())),
             translateApiClientProvider.overrideWithValue(std::make_shared<ApiClient>(
                 QUrl(QString("http://127.0.0.1:%1/language/translate/v2").arg(port)), device))});
        keepWorkspace = container.listen(homeControllerProvider, [](const auto &) {});
        typical = runToEnd(db->rawQuery("SELECT data_id AS id FROM xenon_index WHERE title = 'Apple' ORDER BY data_id"))
                      .value(0)
                      .value("id")
                      .toLongLong();
    }
    ~Setup()
    {
        server.terminate();
        server.waitForFinished(3000);
    }
    QProcess server;
    Subscription keepWorkspace;
    ProviderContainer container;
    qint64 typical = 0;
};

QString shownText(TopicView &view)
{
    HtmlView *html = view.htmlView();
    if (!html)
        return {};
    // A refusal is an answer too: its reason, so that the waits below end.
    if (html->unavailableLine() && html->unavailableLine()->isVisible())
        return QStringLiteral("unavailable: ") + html->unavailableLine()->toolTip();
    DesktopHtmlView *page = html->page();
    if (!page || page->renderedHtml().isEmpty() || page->progressBar()->isVisible())
        return {};
    return page->browser()->toPlainText();
}

// Switches between two languages so that every round translates afresh: two direct pairs, or
// (Arg 1) two languages reached through Spanish, each a chain of two pairs.
void BM_TranslateTypicalTopic(benchmark::State &state)
{
    static Setup s;
    const bool chained = state.range(0) == 1;
    TopicView view(s.container, s.typical);
    view.resize(900, 700);
    view.show();
    while (shownText(view).isEmpty())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    auto home = s.container.read(homeControllerProvider);
    const Translation direct[] = {{"Spanish", "es"}, {"Esperanto", "eo"}};
    const Translation throughSpanish[] = {{"French", "fr"}, {"Portuguese", "pt"}};
    const Translation *languages = chained ? throughSpanish : direct;
    // Each engine is started before measuring: the server starts them at its own start-up.
    for (const Translation &language : {languages[0], languages[1]}) {
        const QString before = shownText(view);
        home->translate(language);
        while (shownText(view) == before || shownText(view).isEmpty())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    int round = 0;
    for (auto _ : state) {
        const QString before = shownText(view);
        home->translate(languages[round++ % 2]);
        while (shownText(view) == before || shownText(view).isEmpty())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        benchmark::DoNotOptimize(view.htmlView()->page()->browser()->document()->size());
    }
    state.counters["page_chars"] = static_cast<double>(shownText(view).size());
}

QCoro::Task<bool> translated(std::shared_ptr<GoogleTranslateService> service, QString text)
{
    try {
        co_await service->translate(QStringLiteral("es"), text);
    } catch (...) {
        co_return false; // refused: still an answer
    }
    co_return true;
}

// The shape that made the old markup protection backtrack ("<a " repeated, one ">" at the end),
// posted to the server as a page: the answer should come in time that grows with the size.
void BM_TranslateHostilePage(benchmark::State &state)
{
    static Setup s;
    QString html;
    while (html.size() < state.range(0))
        html += QStringLiteral("<a ");
    html += QLatin1Char('>');
    auto service = s.container.read(googleTranslateServiceProvider);
    bool answered = false;
    for (auto _ : state)
        answered = runToEnd(translated(service, html));
    state.counters["bytes"] = static_cast<double>(html.size());
    state.counters["translated"] = answered ? 1 : 0;
}

} // namespace

BENCHMARK(BM_TranslateHostilePage)
    ->Arg(100 << 10)
    ->Arg(1 << 20)
    ->Arg(1900 << 10)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_TranslateTypicalTopic)
    ->ArgName("through_spanish")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    return bench::runBenchmarks(argc, argv);
}
