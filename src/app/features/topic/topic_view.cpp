// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "topic_view.h"
#include "app/features/translation/translations_menu.h"
#include "topic_controller.h"
#include "app/features/annotations/mark_keeper.h"
#include "app/features/bookmarks/bookmarks_controller.h"
#include "app/features/html_view/desktop_html_view.h"
#include "app/features/html_view/html_view.h"
#include "app/shared/views/app_loading_indicator.h"
#include "app/shared/views/circular_progress_indicator.h"
#include "app/shared/views/icon_button.h"
#include "app/utils/constants.h"
#include "app/utils/event_bus.h"
#include "app/utils/navigation_event.h"
#include "app/utils/exception.h"
#include "app/utils/theme.h"
#include "app/utils/zone.h"

#include <algorithm>

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QTextBlock>
#include <QTextBrowser>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <QVariantAnimation>
#include <QWidgetAction>

namespace qly {

namespace {

// The button is 35 - 2 = 33 pixels high, which fills the toolbar inside its margins of 1 pixel
// above and below.
QToolButton *toolbarButton(const QString &ligature, const QString &tooltip, QWidget *parent)
{
    QToolButton *button = iconButton(ligature, tooltip, 20, parent);
    button->setFixedSize(36, TopicToolbar::height - 2);
    return button;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedWidth(4);
    line->setFrameShape(QFrame::VLine);
    line->setStyleSheet(
        QStringLiteral("color: %1;").arg(AppTheme::tintAlpha(AppTheme::scheme().outline, 0.4).name(QColor::HexArgb)));
    return line;
}

// How many characters of a mark's words its Remove entry shows, and of the selection the Look up
// entry shows: a menu as wide as a long selection would cross the screen.
constexpr qsizetype removeWordsShown = 30;
constexpr qsizetype lookUpWordsShown = 40;

// The text on one line, cut to at most `most` characters with an ellipsis where it was cut.
QString shortened(const QString &text, qsizetype most)
{
    const QString line = text.simplified();
    if (line.size() <= most)
        return line;
    return line.left(most - 1).trimmed() + QStringLiteral("\u2026");
}

// A context-menu entry whose label has a bold part, drawn like the menu's own entries.
QWidgetAction *richEntry(QMenu *menu, const QString &plain, const QString &bold, std::function<void()> action,
                         const QString &after = {})
{
    auto *entry = new QWidgetAction(menu);
    auto *label = new QLabel(plain.toHtmlEscaped() + QStringLiteral("<b style=\"font-weight:700\">") +
                             bold.toHtmlEscaped() + QStringLiteral("</b>") + after.toHtmlEscaped());
    label->setObjectName(QStringLiteral("menuEntry"));
    label->setStyleSheet(QStringLiteral("#menuEntry { padding: 6px 24px 6px 24px; }"
                                        "#menuEntry:hover, #menuEntry[active=\"true\"] { background: %1; }")
                             .arg(AppTheme::scheme().surfaceVariant.name()));
    label->setAttribute(Qt::WA_Hover);
    entry->setDefaultWidget(label);
    // The menu's current entry, reached with the keys as with the pointer, shows as the menu's
    // own entries do.
    QObject::connect(menu, &QMenu::hovered, label, [entry, label](QAction *current) {
        const bool active = current == entry;
        if (label->property("active").toBool() == active)
            return;
        label->setProperty("active", active);
        label->style()->unpolish(label);
        label->style()->polish(label);
        label->update();
    });
    entry->setText(plain + bold + after);
    QObject::connect(entry, &QAction::triggered, menu, [action = std::move(action)] { action(); });
    return entry;
}

// The words of the link at a point of the browser's viewport: the run of text around the point
// that links where the point's link does.
QString linkWords(QTextBrowser *browser, QPoint pos)
{
    const QString href = browser->anchorAt(pos);
    if (href.isEmpty())
        return {};
    const int at = browser->cursorForPosition(pos).position();
    const QTextBlock block = browser->document()->findBlock(at);
    QString run;
    int runStart = -1, runEnd = -1;
    for (auto it = block.begin();; ++it) {
        const bool ended = it.atEnd() || it.fragment().charFormat().anchorHref() != href;
        if (ended && runStart >= 0) {
            if (runStart <= at && at <= runEnd)
                return run.simplified();
            run.clear();
            runStart = -1;
        }
        if (it.atEnd())
            return {};
        if (!ended) {
            const QTextFragment fragment = it.fragment();
            if (runStart < 0)
                runStart = fragment.position();
            runEnd = fragment.position() + fragment.length();
            run += fragment.text();
        }
    }
}

// A topic link's address is a topic number, of no use anywhere else: the menu's entry for it
// copies the words of the link instead.
void replaceLinkCopy(QMenu *menu, QTextBrowser *browser, QPoint pos)
{
    QAction *copyLink = menu->findChild<QAction *>(QStringLiteral("link-copy"));
    if (!copyLink)
        return;
    const QString words = linkWords(browser, pos);
    auto *copyWords = new QAction(QStringLiteral("Copy Link Text"), menu);
    copyWords->setEnabled(!words.isEmpty());
    QObject::connect(copyWords, &QAction::triggered, menu, [words] { QGuiApplication::clipboard()->setText(words); });
    menu->insertAction(copyLink, copyWords);
    menu->removeAction(copyLink);
}

// Lets a label inside a QWidgetAction act as a menu entry: releasing a mouse button over it closes
// the menu and triggers the action. As a child of the menu it lives as long as the entry it points
// to.
class MenuEntryClick final : public QObject {
public:
    MenuEntryClick(QWidgetAction *entry, QMenu *menu) : QObject(menu), m_entry(entry), m_menu(menu) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            // Closing first is fine even for a menu with WA_DeleteOnClose: Qt deletes it later,
            // from the event loop, so the entry still exists when it is triggered.
            m_menu->close();
            m_entry->trigger();
            return true;
        }
        return false;
    }

private:
    QWidgetAction *m_entry;
    QMenu *m_menu;
};

} // namespace

// ------------------------------------------------------------------ TopicToolbar

TopicToolbar::TopicToolbar(ProviderContainer container, qint64 topicId, QWidget *parent)
    : QFrame(parent), m_container(container), m_topicId(topicId),
      m_controller(container.read(topicControllerProvider(topicId)))
{
    setObjectName(QStringLiteral("topicToolbar"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#topicToolbar { background: %1; border: none; } QToolButton { color: %2; }")
                      .arg(tintColor(AppTheme::scheme().surface, 0.1, AppTheme::scheme().primary).name(),
                           AppTheme::scheme().onSurface.name()));
    setFixedHeight(height);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 1, 4, 1);
    row->setSpacing(0);

    m_print = toolbarButton(QStringLiteral("print"), QStringLiteral("Print"), this);
    connect(m_print, &QToolButton::clicked, this, [this] { spawn(m_controller->print()); });
    auto *busy = new CircularProgressIndicator(15, 2, this);
    m_printBusy = new QWidget(this);
    auto *busyLayout = new QHBoxLayout(m_printBusy);
    busyLayout->setContentsMargins(5, 5, 5, 5);
    busyLayout->addWidget(busy);
    m_bookmark = toolbarButton(QStringLiteral("bookmark_border"), QStringLiteral("Bookmark"), this);
    m_bookmarkBusy = new QWidget(this);
    auto *bookmarkBusyLayout = new QHBoxLayout(m_bookmarkBusy);
    bookmarkBusyLayout->setContentsMargins(10, 8, 10, 8);
    bookmarkBusyLayout->addWidget(new CircularProgressIndicator(15, 2, m_bookmarkBusy));
    m_bookmarkBusy->setFixedSize(36, height - 2);
    // Filled while the topic is bookmarked; a press removes or adds the bookmark.
    m_bookmarkWatch = container.listen(
        bookmarkBydataProvider(topicId),
        [this](const AsyncValue<std::optional<Bookmark>> &value) {
            m_lookupLoading = value.isLoading();
            if (value.hasValue())
                showBookmarked(value.value().has_value());
            settleBookmark();
        },
        true);
    connect(m_bookmark, &QToolButton::clicked, this, [this] { pressBookmark(); });
    m_translate = toolbarButton(QStringLiteral("translate"), QStringLiteral("Translate"), this);
    // The language menu, made on first use and kept.
    connect(m_translate, &QToolButton::clicked, this, [this, container] {
        if (!m_translations)
            m_translations = new TranslationsMenu(container, this);
        m_translations->open(this);
    });
    m_notes = toolbarButton(QStringLiteral("chat_bubble_outline"), QStringLiteral("Notes"), this);
    connect(m_notes, &QToolButton::clicked, this, [this] { m_controller->toggleNotes(); });

    row->addWidget(m_printBusy);
    row->addWidget(m_print);
    row->addWidget(divider(this));
    row->addWidget(m_bookmarkBusy);
    row->addWidget(m_bookmark);
    row->addWidget(divider(this));
    row->addWidget(m_translate);
    row->addWidget(divider(this));
    row->addWidget(m_notes);

    m_subscription = m_controller->addListener([this](const TopicState &state) { showState(state); });
}

void TopicToolbar::pressBookmark()
{
    if (m_lookupLoading || m_changeRunning) {
        m_pressWaiting = true;
        settleBookmark();
        return;
    }
    m_changeRunning = true;
    settleBookmark();
    auto bookmarks = m_container.read(bookmarksControllerProvider);
    QPointer<TopicToolbar> self(this);
    spawn([](QPointer<TopicToolbar> toolbar, std::shared_ptr<BookmarksController> controller,
             std::shared_ptr<EventBus> bus, qint64 topicId, bool remove) -> QCoro::Task<> {
        std::optional<bool> now;
        try {
            if (remove)
                co_await controller->removeBookmark(topicId);
            else
                co_await controller->addBookmark(topicId);
            now = !remove;
        } catch (...) {
            // The controller passes a failure on to its caller, which tells the reader; the
            // look-up still knows the truth.
            bus->emit(NavigationEvent::snackBar(
                AppSnackbar::text(errorText(std::current_exception()), AppSnackbarType::error)));
        }
        if (toolbar)
            toolbar->bookmarkChanged(now);
    }(self, bookmarks, m_container.read(eventBusProvider), m_topicId, m_bookmarked));
}

// The new state is stored before settleBookmark() can replay a waiting press. Pressing twice on a
// topic without a bookmark adds it, sets m_bookmarked to true, and the waiting press then removes
// it; in the other order it would try to add it again.
void TopicToolbar::bookmarkChanged(std::optional<bool> bookmarked)
{
    m_changeRunning = false;
    // What the change left is known now; the look-up confirms it when it reads again.
    if (bookmarked)
        showBookmarked(*bookmarked);
    settleBookmark();
}

void TopicToolbar::showBookmarked(bool bookmarked)
{
    m_bookmarked = bookmarked;
    m_bookmark->setText(m_bookmarked ? QStringLiteral("bookmark") : QStringLiteral("bookmark_border"));
}

void TopicToolbar::settleBookmark()
{
    // While the look-up reads or a change runs, the item is a progress indicator.
    const bool busy = m_lookupLoading || m_changeRunning;
    m_bookmarkBusy->setVisible(busy);
    m_bookmark->setVisible(!busy);
    if (!busy && std::exchange(m_pressWaiting, false))
        pressBookmark();
}

// Matches the accessible name and not the tooltip, since showState() may replace the Print tooltip
// with an error text. Gives null when no item has the name.
QToolButton *TopicToolbar::item(const QString &tooltip) const
{
    for (QToolButton *button : {m_print, m_bookmark, m_translate, m_notes})
        if (button->accessibleName() == tooltip)
            return button;
    return nullptr;
}

void TopicToolbar::showState(const TopicState &state)
{
    const AsyncValue<QString> &print = state.printAvaibility;
    m_printBusy->setVisible(print.isLoading());
    m_print->setVisible(!print.isLoading());
    // While loading, the hidden button keeps its old look. The value branch sets icon, tooltip and
    // enabled state again because an earlier error may have changed all three.
    if (print.hasError()) {
        m_print->setText(QStringLiteral("print_disabled"));
        m_print->setToolTip(errorText(print.error()));
        m_print->setEnabled(false);
    } else if (print.hasValue()) {
        m_print->setText(QStringLiteral("print"));
        m_print->setToolTip(QStringLiteral("Print"));
        m_print->setEnabled(true);
    }
}

// ------------------------------------------------------------------ TopicView

TopicView::TopicView(ProviderContainer container, qint64 topicId, PageLinks links, QWidget *parent)
    : QWidget(parent), m_container(std::move(container)), m_topicId(topicId), m_links(std::move(links))
{
    setObjectName(QStringLiteral("topicView"));
    // showState() adds its widgets to this layout, so it has to exist before the listener is
    // registered.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The callback does nothing; the subscription is there to be held for as long as the view
    // lives, and it is taken before the controller is read.
    m_keepAlive = m_container.listen(topicControllerProvider(topicId), [](const auto &) {});
    m_controller = m_container.read(topicControllerProvider(topicId));
    m_subscription = m_controller->addListener([this](const TopicState &state) { showState(state); });
}

// While the base class is being destroyed, hideEvent() of this class is no longer reached, so a
// view that dies visible reports its end here.
TopicView::~TopicView()
{
    if (m_toldShown)
        m_controller->setShown(false);
}

void TopicView::showState(const TopicState &state)
{
    const AsyncValue<Topic> &topic = state.topic;
    if (topic.hasValue() && m_loaded)
        return; // the page follows its own changes
    if (m_loaded && !topic.hasValue()) {
        // A reading again that failed: the page and its toolbar go with the text they showed, so
        // that a later reading that succeeds builds them anew.
        m_loaded = false;
        m_bodySubscription = Subscription();
        delete m_toolbar;
        m_html = nullptr;
    }
    delete m_content;
    if (topic.isLoading()) {
        m_content = new AppLoadingIndicator;
        layout()->addWidget(m_content);
        return;
    }
    if (topic.hasError()) {
        auto *label = new QLabel(QStringLiteral("No data found"));
        label->setAlignment(Qt::AlignCenter);
        m_content = label;
        layout()->addWidget(m_content);
        return;
    }
    m_loaded = true;
    const Topic &loaded = topic.value();
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    m_name = loaded.name();
    m_body = m_controller->body();
    std::weak_ptr<TopicController> weak = m_controller;
    QPointer<TopicView> self(this);
    m_html = new HtmlView(m_container, PageKey{PageKind::topic, m_topicId}, lead() + m_body, m_links,
                          [weak, self](const std::shared_ptr<DesktopHtmlViewController> &c) {
                              if (self)
                                  c->setStoredText(self->lead(), self->m_body);
                              if (auto controller = weak.lock())
                                  controller->onHtmlViewControllerCreated(c);
                          });
    // The print page prints what the reader reads: a translation when one is shown.
    connect(m_html, &HtmlView::textShown, this, [this](const QString &text) {
        m_controller->setShownTranslation(text == lead() + m_body ? std::nullopt : std::optional<QString>(text));
    });
    // A mark or a content update changed the stored text: the page shows it where the reader is.
    m_bodySubscription = m_controller->addBodyListener([this](const QString &body) {
        const QString name = m_controller->topic() ? m_controller->topic()->name() : m_name;
        if ((body == m_body && name == m_name) || !m_html)
            return;
        m_body = body;
        m_name = name;
        if (DesktopHtmlView *view = m_html->page())
            view->browser()->setSourceTitle(m_name);
        m_html->setHtml(lead() + m_body);
    });
    if (DesktopHtmlView *view = m_html->page()) {
        view->browser()->setSourceTitle(m_name); // a copy names the topic it came from
        view->setPrintHandler([weak] {
            if (auto controller = weak.lock())
                spawn(controller->printPreview());
        });
        // The text moves down to make room for the toolbar.
        auto *offset = new QVariantAnimation(view);
        offset->setStartValue(0);
        offset->setEndValue(TopicToolbar::height);
        offset->setDuration(200);
        connect(offset, &QVariantAnimation::valueChanged, view,
                [view](const QVariant &v) { view->setTopOffset(v.toInt()); });
        offset->start(QAbstractAnimation::DeleteWhenStopped);
        view->browser()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view->browser(), &QWidget::customContextMenuRequested, this, [self, view](const QPoint &pos) {
            if (!self)
                return;
            QMenu *menu = view->browser()->createStandardContextMenu(pos);
            replaceLinkCopy(menu, view->browser(), pos);
            self->addTopicEntries(menu, view->browser()->anchorAt(pos), view->marksUnder(pos));
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(view->browser()->viewport()->mapToGlobal(pos));
        });
    }
    pageLayout->addWidget(m_html);
    m_content = page;
    layout()->addWidget(page);
    m_toolbar = new TopicToolbar(m_container, m_topicId, this);
    placeToolbar();
    m_toolbar->show();
    m_toolbar->raise();
}

// The same name must give the same string each time, because the textShown handler recognises the
// original text by comparing it with this heading plus the body.
QString TopicView::lead() const
{
    return QStringLiteral("<h2 id=\"topic-name\">") + m_name.toHtmlEscaped() + QStringLiteral("</h2>");
}

void TopicView::addTopicEntries(QMenu *menu, const QString &link, const QList<qint64> &underPointer)
{
    const TopicState &state = m_controller->state();
    std::weak_ptr<TopicController> weak = m_controller;
    bool isTopicLink = false;
    link.toLongLong(&isTopicLink);
    if (isTopicLink && m_html && m_html->page()) {
        QAction *first = menu->actions().value(0);
        auto *open = new QAction(QStringLiteral("Open in New Tab"), menu);
        QPointer<DesktopHtmlView> page = m_html->page();
        connect(open, &QAction::triggered, menu, [page, link] {
            if (page)
                page->openOnNewTab(link);
        });
        menu->insertAction(first, open);
        menu->insertSeparator(first);
    }
    if (state.textSelection) {
        const QString text = *state.textSelection;
        // The label shows the selection's beginning; the search gets all of it.
        QWidgetAction *entry = richEntry(menu, QStringLiteral("Look up "), shortened(text, lookUpWordsShown),
                                         [weak, text] {
                                             if (auto controller = weak.lock())
                                                 controller->search(text);
                                         });
        entry->defaultWidget()->installEventFilter(new MenuEntryClick(entry, menu));
        menu->addAction(entry);
        // One entry per kind of mark: it marks the selection, or, when the selection lies inside a
        // mark of that kind, it says so and takes that mark off. Never another mark of the same words.
        if (state.annotations) {
            menu->addSeparator();
            const qint64 topicId = m_topicId;
            for (AnnotationType type : {AnnotationType::highlight, AnnotationType::bold, AnnotationType::italic,
                                        AnnotationType::underline, AnnotationType::strikeThrough}) {
                const std::optional<Annotation> around = m_controller->markAroundSelection(type);
                QAction *mark = menu->addAction(around ? QStringLiteral("Remove ") + displayName(type)
                                                       : displayName(type));
                const Annotation candidate = around ? *around
                                                    : Annotation{std::nullopt, text, type, topicId,
                                                                 QDateTime::currentDateTime()};
                connect(mark, &QAction::triggered, menu, [weak, candidate] {
                    if (auto controller = weak.lock())
                        controller->annotate(candidate);
                });
            }
        }
    }
    if (state.annotations && !state.annotations->isEmpty()) {
        menu->addSeparator();
        // The marks the reader pointed at or selected come first: those are the ones meant.
        QList<qint64> meant = underPointer;
        for (AnnotationType type : {AnnotationType::highlight, AnnotationType::bold, AnnotationType::italic,
                                    AnnotationType::underline, AnnotationType::strikeThrough})
            if (const std::optional<Annotation> around = m_controller->markAroundSelection(type); around && around->id)
                meant << *around->id;
        QList<Annotation> ordered = state.annotations->toList();
        std::stable_partition(ordered.begin(), ordered.end(),
                              [&](const Annotation &a) { return a.id && meant.contains(*a.id); });
        // A mark whose words an update took out of the text keeps its row and its entry, which says so.
        const QSet<qint64> placed = marksInBody(m_controller->body());
        for (const Annotation &annotation : ordered) {
            const bool gone = annotation.id && !placed.contains(*annotation.id);
            // Each entry names its words, so that two marks of one kind can be told apart.
            const QString words = QStringLiteral(": \u201C") + shortened(annotation.text, removeWordsShown) +
                                  QStringLiteral("\u201D");
            QWidgetAction *entry = richEntry(
                menu, QStringLiteral("Remove "), displayName(annotation.type),
                [weak, annotation] {
                    if (auto controller = weak.lock())
                        controller->annotate(annotation);
                },
                words + (gone ? QStringLiteral(" (its text is no longer in the topic)") : QString()));
            entry->setToolTip(annotation.text.left(200));
            entry->defaultWidget()->setToolTip(annotation.text.left(200));
            entry->defaultWidget()->installEventFilter(new MenuEntryClick(entry, menu));
            menu->addAction(entry);
        }
    }
}

// Qt can send a show event to a widget that is already shown, for example when its window is
// restored. m_toldShown pairs each setShown(true) with one setShown(false).
void TopicView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!std::exchange(m_toldShown, true))
        m_controller->setShown(true);
}

void TopicView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (std::exchange(m_toldShown, false))
        m_controller->setShown(false);
}

void TopicView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeToolbar();
}

// Resizes can come before the page is loaded, when there is no toolbar yet. The size is settled
// first because x depends on it: a view 800 wide with a toolbar 160 wide gives 800 - 160 - 20 =
// 620.
void TopicView::placeToolbar()
{
    if (!m_toolbar)
        return;
    m_toolbar->adjustSize();
    m_toolbar->move(width() - m_toolbar->width() - 20, 10);
}

} // namespace qly
