// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/utils/exception.h"
#include "app/utils/zone.h"
#include "providers/provider.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "providers/task.h"

#include <chrono>
#include <functional>

namespace qly {

class HotkeysGlobalRegister;

class AppView;
class RouteStackService;
struct RouteStackKey;
class RouteStack;

// A start-up failure: carries the exception with the message for the user.
class AppInitializationException final : public std::exception {
public:
    explicit AppInitializationException(AppException exception) : m_exception(std::move(exception)) {}
    const AppException &exception() const { return m_exception; }
    QString toString() const { return m_exception.message(); }
    const char *what() const noexcept override { return m_exception.what(); }

private:
    AppException m_exception;
};

// A QApplication whose event delivery is guarded: a failure thrown by a widget while it paints
// or lays out is logged as a widget error, any other escaping failure goes to the zone.
class GuardedApplication : public QApplication {
    Q_OBJECT
public:
    GuardedApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

struct AppOptions {
    // How long the splash screen shows at least.
    std::chrono::milliseconds splashDelay{1000};
    // Replacements for providers (tests).
    std::vector<Override> overrides;
};

// Start-up of the library.
class App final {
public:
    using Options = AppOptions;

    // Shows the splash screen, initialises the stores and mounts the application root. Never
    // fails to its caller: a start-up failure goes to the zone.
    static QCoro::Task<> run(QPointer<AppView> view, Options options = {});
    // Yields the provider container; fails with AppInitializationException.
    static QCoro::Task<ProviderContainer> init(QPointer<AppView> view, Options options);

    // The process-wide hooks, which the host installs before the event loop runs.
    // The zone's handler: a start-up failure replaces the splash by the error screen of `view`;
    // every failure is logged "Error on zone".
    static ZoneHandler zoneHandler(QPointer<AppView> view);
    // Qt's messages go to the application's log.
    static void platformMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);
    // For std::set_terminate: logs the failure, then aborts.
    [[noreturn]] static void terminateHandler();
};

// The library's entry point, started by the host.
void appMain(AppView &view);

// The root of the running application: its route stack (whose home is the workspace), the
// navigation-event listener, and focus release on taps that no control takes.
class AppRoot final : public QWidget {
    Q_OBJECT
public:
    AppRoot(ProviderContainer container, std::shared_ptr<RouteStackKey> routeStackKey, QWidget *parent = nullptr);
    ~AppRoot() override;

    const ProviderContainer &container() const { return m_container; }
    RouteStack *routeStack() const { return m_routeStack; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The File, Edit and View menus of a main window, once: their entries act on the page in
    // sight and the workspace as the keys do, and show the keys.
    void installMenus();
    // The theme chosen on the Settings panel, applied at once.
    void followTheme(const QString &theme);

    ProviderContainer m_container;
    RouteStack *m_routeStack;
    HotkeysGlobalRegister *m_hotkeys;
    Subscription m_themeWatch;
};

} // namespace qly
