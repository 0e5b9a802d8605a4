// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

// What the benchmarks that open a topic as a reader does share: a workspace whose search panel
// shows a term (so the page marks it), and waiting until a topic view's page is laid out.

#include "app/features/home/home_controller.h"
#include "app/features/html_view/desktop_html_view.h"
#include "app/features/html_view/html_renderer.h"
#include "app/features/html_view/html_view.h"
#include "app/features/search_list/search_list_service.h"
#include "app/features/topic/topic_view.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QTextDocument>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <memory>

namespace qly::bench {

// What DesktopHtmlView::setPage does with a prepared page: its pictures, its style sheet,
// setHtml, then the layout at the view's width of 900 px.
inline void layOutAsTheView(const RenderedPage &page)
{
    QTextDocument document;
    document.setDocumentMargin(10);
    for (auto it = page.images.constBegin(); it != page.images.constEnd(); ++it)
        document.addResource(QTextDocument::ImageResource, QUrl(it.key()), it.value());
    document.setDefaultStyleSheet(page.styleSheet);
    document.setHtml(page.html);
    document.setTextWidth(900);
    benchmark::DoNotOptimize(document.size());
}

// A search that finds nothing: the panel keeps its term, and the pages mark it.
class FindsNothing final : public SearchService {
public:
    QCoro::Task<QList<RawTopic>> search(QString) override { co_return QList<RawTopic>{}; }
};

// A container whose workspace shows the search panel with `term`.
inline ProviderContainer searchingContainer(std::vector<Override> overrides, QString term, Subscription &keepWorkspace)
{
    overrides.push_back(searchServiceProvider.overrideWithValue(std::make_shared<FindsNothing>()));
    ProviderContainer container(std::move(overrides));
    keepWorkspace = container.listen(homeControllerProvider, [](const auto &) {});
    container.read(homeControllerProvider)->search(term); // shows "Search" with the term
    return container;
}

// Runs the event loop until the view's page holds its laid-out text.
inline const QTextDocument *waitForPage(TopicView &view)
{
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        HtmlView *html = view.htmlView();
        DesktopHtmlView *page = html ? html->page() : nullptr;
        if (page && !page->renderedHtml().isEmpty() && !page->browser()->document()->isEmpty() &&
            !page->progressBar()->isVisible())
            return page->browser()->document();
    }
}

// Opens the topic in a topic view 900 px wide, round after round, until its page is laid out;
// between rounds the view goes and the event loop lets its controllers go, so that every round
// reads the topic again.
inline void openTopicRounds(benchmark::State &state, const ProviderContainer &container, qint64 id)
{
    qint64 characters = 0;
    double shownMs = 0;
    for (auto _ : state) {
        QElapsedTimer opening;
        opening.start();
        auto view = std::make_unique<TopicView>(container, id);
        view->resize(900, 700);
        view->show();
        const QTextDocument *document = waitForPage(*view);
        view->repaint(); // the first screen drawn: what the reader sees first
        shownMs += static_cast<double>(opening.nsecsElapsed()) / 1e6;
        benchmark::DoNotOptimize(document->size()); // the whole layout, not only the visible part
        characters = document->characterCount();
        state.PauseTiming();
        view.reset();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        state.ResumeTiming();
    }
    state.counters["page_chars"] = static_cast<double>(characters);
    // The time to the first screen; the benchmark's own time goes on to the whole layout.
    state.counters["shown_ms"] = benchmark::Counter(shownMs, benchmark::Counter::kAvgIterations);
}

} // namespace qly::bench
