// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "desktop_html_view.h"
#include "html_renderer.h"
#include "find_bar.h"
#include "html_view_controller.h"
#include "app/shared/services/reader_settings.h"
#include "app/shared/services/asset_loader.h"
#include "app/shared/workspace/double_click_watch.h"
#include "app/shared/workspace/workspace.h"
#include "app/utils/debouncer.h"
#include "app/utils/theme.h"
#include "app/utils/zone.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace qly {

const Provider<Debouncer> pageTapDebouncerProvider{
    QStringLiteral("pageTapDebouncerProvider"),
    [](Ref &) { return std::make_shared<Debouncer>(std::chrono::milliseconds(300)); }};

DesktopHtmlView::DesktopHtmlView(ProviderContainer container, PageKey key, QString text, PageLinks links,
                                 ControllerCallback onController, QWidget *parent)
    : QWidget(parent), m_container(std::move(container)), m_text(std::move(text)), m_links(std::move(links)),
      m_onController(std::move(onController)), m_browser(new PageBrowser(this)), m_progress(new QProgressBar(this)),
      m_notice(new QLabel(this)), m_find(new FindBar(m_browser, this))
{
    m_controllerSubscription = m_container.listen(desktopHtmlViewControllerProvider(key), [](const auto &) {});
    m_controller = m_container.read(desktopHtmlViewControllerProvider(key));
    m_debouncer = m_container.read(pageTapDebouncerProvider);
    auto workspace = m_container.read(workspaceProvider);
    m_term = workspace->workspaceState().markedTerm;
    m_workspaceSubscription = workspace->watchWorkspace(
        [this](const WorkspaceState &state) { followSearchTerm(state.markedTerm); }, false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(3);
    m_progress->hide();
    m_notice->setWordWrap(true);
    m_notice->setContentsMargins(12, 6, 12, 6);
    m_notice->hide();
    layout->addWidget(m_progress);
    layout->addWidget(m_notice);
    layout->addWidget(m_browser);
    m_browser->document()->setDocumentMargin(10);
    connect(m_browser->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this](const QSizeF &size) {
                if (m_fitContent)
                    m_browser->setFixedHeight(std::min(static_cast<int>(std::ceil(size.height())) + 4, m_fitContent));
            });
    connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) { handleLinkTap(url.toString()); });
    // A double click that no first click's opening is waiting for (that one goes to the
    // DoubleClickWatch): it asks for a new tab.
    connect(m_browser, &PageBrowser::linkDoubleClicked, this, [this](const QString &address) { openOnNewTab(address); });
    connect(m_browser, &PageBrowser::linkToNewTab, this, [this](const QString &address) { openOnNewTab(address); });
    connect(m_browser, &QTextEdit::selectionChanged, this, &DesktopHtmlView::reportSelection);

    m_stateSubscription = m_controller->addListener([this](const QString &state) { render(state); }, false);
    connect(m_browser, &QTextEdit::textChanged, m_find, &FindBar::refresh);
    m_inSight = m_container.read(pagesInSightProvider);
    auto settings = m_container.read(readerSettingsProvider);
    auto applySettings = [this, settings] {
        m_browser->setTextScale(settings->textSize());
        m_browser->setFullWidth(settings->fullWidth());
    };
    applySettings();
    m_readerSettingsSubscription = settings->watch(applySettings);
    connect(m_browser, &PageBrowser::textSizeStep, this,
            [settings](int direction) { settings->stepTextSize(direction); });
    schedulePreparation();
}

void DesktopHtmlView::openFind()
{
    placeFindBar();
    m_find->open();
}

// With the bar closed there is no search to continue, so the request opens it instead of stepping.
void DesktopHtmlView::findAgain(bool backwards)
{
    if (!m_find->isVisible())
        return openFind();
    m_find->step(backwards);
}

void DesktopHtmlView::copySelection()
{
    m_browser->copy();
}

// Has to be repeated after a resize or a change of the top offset, since the bar floats and no
// layout places it.
void DesktopHtmlView::placeFindBar()
{
    // Over the page's top right corner, under the toolbar that floats there.
    const QSize size = m_find->sizeHint();
    const QRect page = m_browser->geometry();
    // Leaves 16 px of the page free: on a page 300 px wide a bar that wants 360 gets 284. The
    // inner maximum keeps the width from going negative on a very narrow page.
    const int width = std::min(size.width(), std::max(0, page.width() - 16));
    m_find->setGeometry(page.right() - width - 12, page.top() + m_topOffset + 4, width, size.height());
}

void DesktopHtmlView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_inSight)
        m_inSight->hidden(this);
}

void DesktopHtmlView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFindBar();
}

// The registry holds a plain pointer to this view and has to drop it here. The worker shares the
// cancel flag, so setting it remains valid after the view is gone and lets the run stop early.
DesktopHtmlView::~DesktopHtmlView()
{
    if (m_inSight)
        m_inSight->hidden(this);
    if (m_cancel)
        m_cancel->store(true);
}

// Sets the limit alone; the height itself follows at the document's next change of size.
void DesktopHtmlView::fitContent(int maximumHeight)
{
    m_fitContent = maximumHeight;
    m_browser->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The offset moves both the find bar and the start of the text, so neither lies under whatever
// floats over the page's top.
void DesktopHtmlView::setTopOffset(int offset)
{
    m_topOffset = offset;
    placeFindBar();
    m_browser->setTopMargin(offset);
}

void DesktopHtmlView::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    schedulePreparation();
}

// A hidden page notes that its marks are out of date and is prepared when it is shown next, so a
// new search does not re-render pages nobody sees.
void DesktopHtmlView::followSearchTerm(std::optional<QString> term)
{
    if (term == m_term)
        return;
    m_term = std::move(term);
    if (isVisible())
        schedulePreparation();
    else
        m_termStale = true;
}

void DesktopHtmlView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_inSight)
        m_inSight->shown(this);
    if (std::exchange(m_termStale, false))
        schedulePreparation();
}

void DesktopHtmlView::schedulePreparation()
{
    if (m_onController)
        m_onController(m_controller);
    if (m_preparationScheduled)
        return;
    m_preparationScheduled = true;
    // After the current frame, with the values of this build.
    QTimer::singleShot(0, this, [this] {
        m_preparationScheduled = false;
        startPreparation();
        if (!m_scrollRegistered) {
            m_scrollRegistered = true;
            QPointer<DesktopHtmlView> self(this);
            m_controller->addScrollListener([self](const QString &anchor) {
                if (!self)
                    return;
                if (self->m_preparing || self->m_rendered.isEmpty())
                    self->m_pendingAnchor = anchor;
                else
                    self->scrollToAnchor(anchor);
            });
        }
    });
}

void DesktopHtmlView::scrollToAnchor(const QString &name)
{
    // QTextBrowser::scrollToAnchor finds no place for an anchor name whose text QTextDocument has
    // not laid out yet, so the place is found here, the page laid out whole first.
    QTextDocument *document = m_browser->document();
    document->size();
    std::optional<int> position;
    for (QTextBlock block = document->begin(); block.isValid() && !position; block = block.next()) {
        if (block.charFormat().isAnchor() && block.charFormat().anchorNames().contains(name))
            position = block.position();
        for (auto it = block.begin(); !it.atEnd() && !position; ++it)
            if (it.fragment().charFormat().isAnchor() && it.fragment().charFormat().anchorNames().contains(name))
                position = it.fragment().position();
    }
    if (!position) {
        m_browser->scrollToAnchor(name);
        return;
    }
    QTextCursor cursor(document);
    cursor.setPosition(*position);
    const QTextBlock block = cursor.block();
    const QTextLine line = block.layout()->lineForTextPosition(*position - block.position());
    const qreal top = document->documentLayout()->blockBoundingRect(block).top() + (line.isValid() ? line.y() : 0);
    QScrollBar *bar = m_browser->verticalScrollBar();
    // A line of the text before it stays in sight, so the mark reads in its context.
    bar->setValue(qRound(top) - bar->pageStep() / 4);
}

void DesktopHtmlView::startPreparation()
{
    if (m_cancel)
        m_cancel->store(true);
    m_cancel = std::make_shared<std::atomic_bool>(false);
    const quint64 generation = ++m_generation;
    m_preparing = true;
    // A page that takes a moment shows the thin busy bar; a quick one never flashes it.
    QTimer::singleShot(100, this, [this, generation] {
        if (m_preparing && generation == m_generation)
            m_progress->show();
    });
    auto assets = m_container.read(assetLoaderProvider);
    // Shared, as the page is move-only and a future's result is handed out by copy.
    QFuture<std::shared_ptr<PreparedPage>> preparing = QtConcurrent::run(
        [kind = m_controller->key().kind, text = m_text, term = m_term, scheme = AppTheme::scheme(), assets,
         cancel = m_cancel] {
            return std::make_shared<PreparedPage>(
                preparePage(kind, text, term, scheme, assets.get(), [cancel] { return cancel->load(); }));
        });
    // Awaited, not continued with then(this, ...): that continuation is posted to the view from the
    // worker, which checks the view's QPointer there, so a view being deleted on this thread at
    // that moment is posted to half destroyed. The awaited future's watcher lives on this thread,
    // and the view is looked at only here, once it is known to be alive.
    spawn([](QPointer<DesktopHtmlView> self, QFuture<std::shared_ptr<PreparedPage>> future,
             quint64 asked) -> QCoro::Task<> {
        const std::shared_ptr<PreparedPage> page = co_await future;
        if (!self || asked != self->m_generation)
            co_return; // the view is gone, or a newer run is under way
        self->m_preparing = false;
        self->m_controller->adopt(std::move(*page));
    }(QPointer<DesktopHtmlView>(this), std::move(preparing), generation));
}

void DesktopHtmlView::render(const QString &prepared)
{
    m_preparing = false;
    const int marks = m_controller->searchMarks();
    m_notice->setVisible(marks >= DesktopHtmlViewController::maximumSearchMarks && m_term);
    if (m_notice->isVisible())
        m_notice->setText(tr("The first %L1 matches of \u201c%2\u201d are marked; the page has more.")
                              .arg(marks)
                              .arg(m_term.value_or(QString())));
    std::optional<RenderedPage> ready = m_controller->takeRendered(prepared);
    RenderedPage page = ready ? std::move(*ready)
                              : renderPage(prepared, AppTheme::scheme(), m_container.read(assetLoaderProvider).get());
    m_rendered = page.html;
    m_browser->setImages(std::move(page.images));
    constexpr int longDocument = 150000;
    // The same page shown again (new marks): the reader stays where they were.
    const int scroll = m_browser->verticalScrollBar()->value();
    if (m_rendered.size() < longDocument) {
        setPage(page.styleSheet, scroll);
        return;
    }
    // Long documents: the thin bar shows while QTextDocument lays the page out.
    m_progress->show();
    QTimer::singleShot(0, this, [this, sheet = page.styleSheet, scroll] { setPage(sheet, scroll); });
}

void DesktopHtmlView::setPage(const QString &styleSheet, int scroll)
{
    QTextDocument *document = m_browser->document();
    // Nothing is laid out until the page is whole: without a page size QTextDocument's layout
    // does nothing, and given one back it lays the page out from the top, the first screen first.
    const QSizeF pageSize = document->pageSize();
    document->setPageSize(QSizeF(0, 0));
    document->setDefaultStyleSheet(styleSheet);
    m_browser->setHtml(m_rendered);
    if (m_browser->textScale() != 100) // a page just set is drawn at 100 % as it is
        m_browser->scalePictures();
    m_browser->applyTopMargin();
    document->setPageSize(pageSize);
    m_browser->indexUnselectable();
    if (scroll > 0) {
        document->size(); // laid out whole, so the old position exists again
        m_browser->verticalScrollBar()->setValue(scroll);
    }
    if (auto anchor = std::exchange(m_pendingAnchor, std::nullopt))
        scrollToAnchor(*anchor);
    m_progress->hide();
}

// An address with "#" names an anchor in the page, not a topic. The matching link elements supply
// the number: for "#n5" and an element with the id "n5" and the href "123", "reference:123" is
// passed on, which openUrl reads as reference 123. Other addresses go on unchanged.
bool DesktopHtmlView::handleLinkTap(const QString &address)
{
    const qsizetype hash = address.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return onLinkTapped(address);
    const HtmlDocument *document = m_controller->document();
    const QString anchor = address.mid(address.lastIndexOf(QLatin1Char('#')) + 1);
    bool handled = false;
    if (document) {
        std::vector<QString> targets;
        const HtmlNode &body = *document->body();
        body.visitElements([&](const HtmlNode &element) {
            if (element.isElement("a") && element.attribute(QStringLiteral("id")) == anchor)
                targets.push_back(element.attribute(QStringLiteral("href")));
        });
        for (const QString &href : targets) {
            if (onLinkTapped(QStringLiteral("reference:") + href)) {
                handled = true;
                break;
            }
        }
    }
    return handled;
}

bool DesktopHtmlView::onLinkTapped(const QString &address)
{
    const bool handled = openUrl(address, false);
    if (!handled)
        return false;
    // The second click may land on another page (this one may have been replaced by the topic
    // it opened), so the watch is the application's, not this page's.
    std::function<void()> onDoubleClick = [] {}; // a reference: its dialog already shows
    bool ok = false;
    const qint64 id = address.toLongLong(&ok);
    if (ok && m_links.openNumberOnNewTabInstead)
        onDoubleClick = [open = m_links.openNumberOnNewTabInstead, id] { open(id); };
    // Only a click can be the first of a double click (not Enter on a link, nor a press held
    // longer than the interval).
    if (m_browser->pressedWithin(QApplication::doubleClickInterval()))
        m_container.read(doubleClickWatchProvider)->watch(m_browser->lastPressGlobal(), std::move(onDoubleClick));
    return true;
}

bool DesktopHtmlView::openOnNewTab(const QString &address)
{
    if (address.contains(QLatin1Char('#')))
        return handleLinkTap(address); // a reference opens its dialog, however it is asked
    // Asked for by the button or key held, so there is no second tap to wait for.
    return m_debouncer->runInstant([&] { return openUrl(address, true); });
}

bool DesktopHtmlView::openUrl(const QString &address, bool newTab)
{
    const bool isReference = address.startsWith(QLatin1String("reference:"));
    bool ok = false;
    const qint64 id = QString(address).remove(QStringLiteral("reference:")).toLongLong(&ok);
    if (!ok)
        return false;
    if (isReference) {
        if (m_links.openReference)
            m_links.openReference(id);
    } else if (m_links.openNumber) {
        m_links.openNumber(id, newTab);
    }
    return true;
}

QList<qint64> DesktopHtmlView::marksUnder(QPoint viewportPoint) const
{
    const std::optional<DesktopHtmlViewController::TextPoint> point = m_browser->textPoint(
        m_browser->cursorForPosition(viewportPoint).position());
    return point ? m_controller->marksAt(*point) : QList<qint64>();
}

// Both ends are reported or neither: if one lies before the first marker, the controller is told
// there are no points.
void DesktopHtmlView::reportSelectionPoints()
{
    const QTextCursor cursor = m_browser->textCursor();
    std::optional<std::pair<DesktopHtmlViewController::TextPoint, DesktopHtmlViewController::TextPoint>> points;
    if (cursor.hasSelection()) {
        auto from = m_browser->textPoint(cursor.selectionStart());
        auto to = m_browser->textPoint(cursor.selectionEnd());
        if (from && to)
            points = std::pair{std::move(*from), std::move(*to)};
    }
    m_controller->setSelectionPoints(std::move(points));
}

// The points are reported at each change, as the ends can move without changing the selectable
// text. The text itself goes out when it differs from the last report.
void DesktopHtmlView::reportSelection()
{
    reportSelectionPoints();
    const bool selected = m_browser->textCursor().hasSelection();
    const QString text = selected ? m_browser->selectedPageText() : QString();
    if (text == m_reportedSelection)
        return;
    m_reportedSelection = text;
    // Held weakly, since the delayed report may run after this view has let go of the controller.
    std::weak_ptr<DesktopHtmlViewController> controller = m_controller;
    auto report = [controller](const QString &selection) {
        if (auto alive = controller.lock())
            alive->setSelection(selection.isEmpty() ? std::nullopt : std::optional<QString>(selection));
    };
    // A selection is reported at once, which also cancels a link tap still waiting. The end of a
    // selection waits like a tap, and arrives at the controller as no value.
    if (selected)
        m_debouncer->runInstant([&] { report(text); });
    else
        m_debouncer->run([report] { report(QString()); });
}

} // namespace qly
