// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/features/home/home_view.h"
#include "app/features/home/home_view_navigator_body.h"
#include "app/features/html_view/desktop_html_view.h"
#include "app/features/topic/topic_view.h"
#include "app/shared/views/navigation_event_listener.h"
#include "app/shared/views/route_stack.h"
#include "app/shared/views/snackbar_host.h"
#include "app/utils/event_bus.h"
#include "support/content_fixture.h"

#include <QApplication>
#include <QMenu>
#include <QTest>

namespace qly::test {

// The workspace over a small content database as the application root shows it: the home view
// in the root route stack, with the bus's snackbars shown on it.
struct SmallWorkspace {
    explicit SmallWorkspace(const QByteArray &rows, QSize size = {1280, 800}) : f(rows)
    {
        key->routeStack = routeStack;
        routeStack->setHome(view = new HomeView(f.container));
        listener = new NavigationEventListener(f.container.read(eventBusProvider), key, routeStack);
        listener->resize(size);
        listener->show();
        finishAnimations(listener);
    }
    ~SmallWorkspace() { delete listener; }

    // The selected tab's topic view once its page is drawn.
    TopicView *shownTopic() const
    {
        auto *tabPage = qobject_cast<TopicTabPage *>(view->body()->pages()->currentWidget());
        TopicView *topic = tabPage ? tabPage->currentTopicView() : nullptr;
        return topic && topic->htmlView() && !topic->htmlView()->page()->renderedHtml().isEmpty() ? topic : nullptr;
    }
    // The snackbar on screen, once one is.
    SnackbarView *snackbar() const { return routeStack->snackbars()->current(); }

    ContentFixture f;
    std::shared_ptr<RouteStackKey> key = std::make_shared<RouteStackKey>();
    RouteStack *routeStack = new RouteStack;
    HomeView *view = nullptr;
    NavigationEventListener *listener = nullptr;
};

// Opens the context menu of a widget at a point, as a right click does, and gives the menu that
// popped up (none when none did).
inline QMenu *openContextMenu(QWidget *widget, QPoint at)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
    settle(2);
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *menu = qobject_cast<QMenu *>(w); menu && menu->isVisible())
            return menu;
    return nullptr;
}

// Clicks a menu's entry by its label; false when it has none.
inline bool clickMenuEntry(QMenu *menu, const QString &label)
{
    for (QAction *action : menu->actions())
        if (action->text() == label) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return true;
        }
    return false;
}

} // namespace qly::test
