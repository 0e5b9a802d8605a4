// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "focus_chain.h"
#include "home_view.h"
#include "home_view_navigator_body.h"
#include "home_view_side_bar.h"
#include "app/features/html_view/desktop_html_view.h"
#include "app/features/html_view/html_view.h"
#include "app/features/search_list/search_list.h"
#include "app/features/topic/topic_view.h"
#include "app/shared/views/textfield.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListView>
#include <QStackedWidget>
#include <QToolButton>

#include <algorithm>

namespace qly {

// Moves the keyboard focus for Tab and Shift+Tab inside the workspace. The event filter sits on
// the application, so it meets the key before the focused widget does, and it swallows the key
// only when next names a target. next finds where the focus stands with placeOf, then tries the
// stops in order and skips those that are hidden, disabled or empty. No stop is remembered: they
// are looked up at each key press, so they follow the selected tab and the side bar.
WorkspaceFocusChain::WorkspaceFocusChain(HomeView *home) : QObject(home), m_home(home)
{
    qApp->installEventFilter(this);
}

WorkspaceFocusChain::~WorkspaceFocusChain()
{
    qApp->removeEventFilter(this);
}

namespace {

// A widget counts as within itself, which isAncestorOf alone would deny. Null on either side gives
// false, so callers can pass a part that may not exist.
bool within(const QWidget *outer, const QWidget *widget)
{
    return outer && widget && (outer == widget || outer->isAncestorOf(widget));
}

// isVisible is also false when a parent is hidden, so a control in a hidden panel is no stop.
bool takesFocus(const QWidget *widget)
{
    return widget && widget->isVisible() && widget->isEnabled();
}

} // namespace

// The search (or index) list shown in the side bar, if any.
static SearchList *shownList(HomeView *home)
{
    // This object is a child of the home view and can still be asked while that view is being
    // destroyed, when the guarded pointer is already null.
    if (!home || !home->sideBar())
        return nullptr;
    for (SearchList *list : home->sideBar()->findChildren<SearchList *>())
        if (list->isVisible())
            return list;
    return nullptr;
}

static TopicView *shownTopic(HomeView *home)
{
    if (!home)
        return nullptr;
    // The cast gives null when the selected page is not a topic tab; there is then neither a page
    // nor a toolbar to stop at.
    auto *tab = qobject_cast<TopicTabPage *>(home->body()->pages()->currentWidget());
    TopicView *view = tab ? tab->currentTopicView() : nullptr;
    return view && view->isVisible() ? view : nullptr;
}

QWidget *WorkspaceFocusChain::field() const
{
    SearchList *list = shownList(m_home);
    return list && takesFocus(list->field()) ? list->field()->editor() : nullptr;
}

QWidget *WorkspaceFocusChain::results() const
{
    SearchList *list = shownList(m_home);
    // Only a list with rows: an empty one holds nothing to choose.
    return list && takesFocus(list->list()) && list->list()->model() && list->list()->model()->rowCount() > 0
               ? list->list()
               : nullptr;
}

QWidget *WorkspaceFocusChain::page() const
{
    TopicView *view = shownTopic(m_home);
    HtmlView *html = view ? view->htmlView() : nullptr;
    DesktopHtmlView *shown = html ? html->page() : nullptr;
    return shown && takesFocus(shown->browser()) ? shown->browser() : nullptr;
}

QList<QWidget *> WorkspaceFocusChain::toolbar() const
{
    TopicView *view = shownTopic(m_home);
    QList<QWidget *> buttons;
    if (!view || !view->toolbar())
        return buttons;
    for (QToolButton *button : view->toolbar()->findChildren<QToolButton *>())
        if (takesFocus(button))
            buttons << button;
    // In the order they stand, left to right.
    std::sort(buttons.begin(), buttons.end(), [view](QWidget *a, QWidget *b) {
        // The buttons may have different parents, so their own x values cannot be compared;
        // mapping to the topic view puts them on one scale.
        return a->mapTo(view, QPoint(0, 0)).x() < b->mapTo(view, QPoint(0, 0)).x();
    });
    return buttons;
}

WorkspaceFocusChain::Place WorkspaceFocusChain::placeOf(QWidget *widget) const
{
    if (!widget || !m_home || !m_home->isAncestorOf(widget))
        return Place::elsewhere;
    if (SearchList *list = shownList(m_home)) {
        if (within(list->field(), widget))
            return Place::field;
        if (within(list->list(), widget))
            return Place::results;
    }
    if (TopicView *view = shownTopic(m_home)) {
        if (within(view->toolbar(), widget))
            return Place::toolbar;
        // The text itself; the find bar over it keeps its own order.
        if (view->htmlView() && view->htmlView()->page() && within(view->htmlView()->page()->browser(), widget))
            return Place::page;
    }
    return Place::elsewhere;
}

// Tab in the search field with no results goes on to the page; with no topic shown either, the
// result is null. value(0) gives null for an empty list, where first() would not be allowed.
QWidget *WorkspaceFocusChain::next(QWidget *from, bool forward) const
{
    const Place place = placeOf(from);
    const QList<QWidget *> tools = toolbar();
    auto firstOf = [](std::initializer_list<QWidget *> candidates) -> QWidget * {
        for (QWidget *candidate : candidates)
            if (candidate)
                return candidate;
        return nullptr;
    };
    if (forward) {
        switch (place) {
        case Place::field:
            return firstOf({results(), page(), tools.value(0)});
        case Place::results:
            return firstOf({page(), tools.value(0)});
        case Place::page:
            return tools.value(0);
        default:
            return nullptr;
        }
    }
    switch (place) {
    case Place::toolbar:
        // Going back leaves the toolbar only from its first button. From the others the window's
        // chain decides.
        return !tools.isEmpty() && within(tools.first(), from) ? firstOf({page(), results(), field()}) : nullptr;
    case Place::page:
        return firstOf({results(), field()});
    case Place::results:
        return field();
    default:
        return nullptr;
    }
}

bool WorkspaceFocusChain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool tab = key->key() == Qt::Key_Tab && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // Shift+Tab usually arrives as Key_Backtab, but can also come as Key_Tab with Shift held.
    const bool backtab = key->key() == Qt::Key_Backtab ||
                         (key->key() == Qt::Key_Tab && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier);
    if (!tab && !backtab)
        return false;
    QWidget *focus = QApplication::focusWidget();
    if (watched != focus)
        return false; // once per key press: at the widget that has the focus
    QWidget *target = next(focus, tab);
    if (!target)
        return false;
    // A row already chosen is kept. Row 0 exists, because results offers the list only when its
    // model has rows.
    if (auto *list = qobject_cast<QListView *>(target); list && !list->currentIndex().isValid())
        list->setCurrentIndex(list->model()->index(0, 0)); // Enter then opens the first result
    target->setFocus(tab ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Consumes the key; otherwise the widget would get it too and the focus could move a second
    // time.
    return true;
}

} // namespace qly
