// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/utils/navigation_event.h"

#include <QColor>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include "providers/task.h"

#include <chrono>
#include <functional>

class QVariantAnimation;

namespace qly {

class RouteStack;
class SnackbarHost;

// One page or dialog on a route stack.
class Route final : public QObject {
    Q_OBJECT
public:
    enum class Kind { page, dialog };

    struct DialogOptions {
        QColor barrierColor = QColor(0, 0, 0, 128);
        bool barrierDismissible = true;
        QString barrierLabel;
        QString name;
        std::chrono::milliseconds transitionDuration{300};
        // False for routes the user may not close (back or a barrier tap).
        bool userMayPop = true;
        enum class Transition { fadeScale, fade, slide };
        Transition transition = Transition::fadeScale;
        // The content fills the route stack instead of keeping its own size.
        bool fill = false;
    };

    Route(Kind kind, QWidget *content, DialogOptions options);
    ~Route() override;

    Kind kind() const { return m_kind; }
    const QString &name() const { return m_options.name; }
    QWidget *content() const { return m_content; }
    // The widget the route stack places: the page itself, or the barrier holding the dialog.
    QWidget *host() const { return m_host; }
    const DialogOptions &options() const { return m_options; }
    bool userMayPop() const { return m_options.userMayPop; }

Q_SIGNALS:
    // Sent once: when the route is popped, or with no value when it goes without being popped
    // (its route stack went), so that whoever waits for it always ends.
    void popped(const QVariant &result);

private:
    friend class RouteStack;
    void settle(const QVariant &result);

    bool m_settled = false;
    Kind m_kind;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_host;
    DialogOptions m_options;
};

// A window's stack of routes: pages fill it, dialogs float over a modal barrier, and
// snackbars float above the pages at the bottom.
class RouteStack final : public QWidget {
    Q_OBJECT
public:
    explicit RouteStack(QWidget *parent = nullptr);
    ~RouteStack() override;

    // The route stack nearest above `widget` (the widget itself included), or null.
    static RouteStack *nearestAbove(QWidget *widget);
    // The outermost route stack above `widget`, the window's own, or null.
    static RouteStack *outermostAbove(QWidget *widget);

    // The first page; it is never popped.
    void setHome(QWidget *page);
    Route *pushPage(QWidget *page, const QString &name = {});
    Route *pushDialog(QWidget *content, Route::DialogOptions options);
    // Pushes a dialog and yields the value it is popped with.
    QCoro::Task<QVariant> showDialog(QWidget *content, Route::DialogOptions options = {});

    // Pops the top route (never the home page). Yields whether a route was popped.
    bool pop(const QVariant &result = {});
    // A pop asked for by the user (back, Escape, a barrier tap): refused by routes that forbid it.
    bool maybePop();
    // Pops routes while the top one has this name.
    void popWhileNamed(const QString &name);

    // The loading overlay ("loading"): black at 87 %, not dismissible by the user.
    Route *showLoading(std::shared_ptr<MessageObservable> message, std::shared_ptr<ProgressObservable> progress);
    void hideLoading();

    Route *top() const;
    int depth() const { return static_cast<int>(m_routes.size()); }
    QStringList routeNames() const;
    SnackbarHost *snackbars() const { return m_snackbars; }
    // Shows the snackbar, or a success snackbar of the text when none is given.
    void showAppSnackbar(std::shared_ptr<const Snackbar> snackbar, const QString &text = {});

    static constexpr auto loadingRouteName = "loading";

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Route *push(Route *route);
    void layoutRoutes();

    std::vector<Route *> m_routes; // owned; bottom first
    SnackbarHost *m_snackbars;
};

// Where the root route stack is found: handed to the root views and the event listener.
struct RouteStackKey {
    QPointer<RouteStack> routeStack;
    RouteStack *currentState() const { return routeStack.data(); }
};

// Holds the root route stack's key for the process' windows.
class RouteStackService final {
public:
    // A fresh key; called once, first thing at start-up.
    void init() { m_key = std::make_shared<RouteStackKey>(); }
    const std::shared_ptr<RouteStackKey> &routeStackKey() const { return m_key; }

private:
    std::shared_ptr<RouteStackKey> m_key = std::make_shared<RouteStackKey>();
};

} // namespace qly
