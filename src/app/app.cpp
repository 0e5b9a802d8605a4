// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app.h"
#include "platform/plugins.h"
#include "app/features/annotations/mark_keeper.h"
#include "app/features/notes/notes_export.h"
#include "app/shared/workspace/pages_in_sight.h"
#include "app/shared/services/reader_settings.h"
#include "app/features/settings/current_user_controller.h"
#include "app/shared/services/search_index.h"
#include "app_view.h"
#include "app/features/app_init_error/app_init_error_view.h"
#include "app/features/help/help_view.h"
#include "app/features/home/home_view.h"
#include "app/features/reader_data/reader_data.h"
#include "app/features/hotkeys/hotkeys_global_register.h"
#include "app/features/html_view/html_view_controller.h"
#include "app/features/splash/splash_view.h"
#include "app/shared/services/asset_loader.h"
#include "app/shared/services/local_db.h"
#include "app/shared/services/local_storage.h"
#include "app/shared/services/plugin_providers.h"
#include "app/shared/views/navigation_event_listener.h"
#include "app/shared/views/route_stack.h"
#include "app/utils/delay.h"
#include "app/utils/event_bus.h"
#include "app/utils/logger.h"
#include "app/utils/platform.h"
#include "app/utils/theme.h"
#include "app/utils/zone.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorotimer.h>

#include <exception>

namespace qly {

namespace {

bool isWidgetRenderingEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::Paint:
    case QEvent::LayoutRequest:
    case QEvent::Resize:
    case QEvent::Polish:
    case QEvent::PolishRequest:
    case QEvent::UpdateRequest:
        return true;
    default:
        return false;
    }
}

// A restore of a damaged file puts the reader's marks back as a content update does.
PlacedMarks placeMarksAgain(const QString &oldBody, const QString &newBody, const QList<qint64> &ids)
{
    CarriedMarks carried = carryMarks(oldBody, newBody, ids);
    return {std::move(carried.body), std::move(carried.kept), std::move(carried.lost)};
}

} // namespace

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    const QEvent::Type type = event->type();
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        if (receiver && receiver->isWidgetType() && isWidgetRenderingEvent(type))
            logError(QStringLiteral("Error from Qt widgets while drawing ") + receiver->metaObject()->className(),
                     std::current_exception());
        else
            reportToZone(std::current_exception());
    }
    return false;
}

void appMain(AppView &view)
{
    spawn(App::run(&view));
}

ZoneHandler App::zoneHandler(QPointer<AppView> view)
{
    return [view](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const AppInitializationException &e) {
            if (view)
                view->setRoot(new AppInitErrorView(e.exception().message(), view->routeStackService().routeStackKey()));
        } catch (...) {
        }
        logError(QStringLiteral("Error on zone"), error);
    };
}

void App::platformMessageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    switch (type) {
    case QtCriticalMsg:
    case QtFatalMsg:
        logError(QStringLiteral("Error from platform"), message);
        break;
    case QtWarningMsg:
        logWarning(message);
        break;
    default:
        logInfo(message);
        break;
    }
}

void App::terminateHandler()
{
    logError(QStringLiteral("Error on zone"), std::current_exception());
    std::abort();
}

QCoro::Task<> App::run(QPointer<AppView> view, Options options)
{
    // This runs inside the host's guarded zone (zoneHandler): a start-up failure reported there
    // replaces the splash by the error screen.
    if (!view)
        co_return;
    // The route stack's key and the logger come first, so that everything after can show and report.
    view->routeStackService().init();
    AppLogger::instance().init();
    // Then the toolkit's look: the typefaces and the palette. Its error hooks are the host's.
    AppTheme::loadTypefaces(view->assetDirectory());
    // The theme the reader chose, read before any view is made (the views take their colours
    // when they are made): dark, light, or the desktop's.
    QString theme = QStringLiteral("system");
    try {
        if (auto preferences = view->registry()->get<PreferencesPlugin>(PluginRegistry::preferences))
            theme = ReaderSettings::themeAtStart(preferences->all());
    } catch (...) {
        logError(QStringLiteral("The theme could not be read; the desktop's applies"), std::current_exception());
    }
    const AppTheme::Mode mode = AppTheme::modeFromText(theme);
    AppTheme::setDark(mode == AppTheme::Mode::dark || (mode == AppTheme::Mode::system && AppTheme::systemPrefersDark()));
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        AppTheme::applyTo(*app);

    ProviderContainer container;
    try {
        container = co_await init(view, std::move(options));
    } catch (...) {
        reportToZone(std::current_exception());
        co_return;
    }
    if (!view)
        co_return;
    view->setRoot(new AppRoot(container, view->routeStackService().routeStackKey()));
    // A restore of a damaged file at start: the reader is told what was kept, long enough to read.
    if (const QString notice = container.read(localDbProvider)->startNotice(); !notice.isEmpty())
        container.read(eventBusProvider)
            ->emit(NavigationEvent::snackBar(
                std::make_shared<const Snackbar>(notice, std::nullopt, std::chrono::seconds(20))));
    // Once the workspace shows: the search index is checked, and built where it is missing, a
    // batch at a time between the reader's own queries.
    spawn(container.read(searchIndexProvider)->prepare());
}

QCoro::Task<ProviderContainer> App::init(QPointer<AppView> view, Options options)
{
    if (!view)
        throw std::logic_error("start-up needs the application's view");
    std::vector<Override> overrides{
        pluginRegistryProvider.overrideWithValue(view->registry()),
        assetLoaderProvider.overrideWithValue(std::make_shared<AssetLoader>(view->assetDirectory())),
        markCarrierProvider.overrideWithValue(std::make_shared<MarkCarrier>(&placeMarksAgain)),
    };
    overrides.insert(overrides.end(), options.overrides.begin(), options.overrides.end());
    ProviderContainer container(std::move(overrides), {std::make_shared<LoggerObserver>()});
    auto platformUtils = container.read(platformUtilsProvider);
    try {
        co_await platformUtils->init();
        if (view)
            view->setRoot(new SplashView(*container.read(assetLoaderProvider)));
        // The content database is found, copied on the first start and checked while the splash
        // shows; its outcome is taken in its place in the order below.
        auto database = container.read(localDbProvider);
        QCoro::Task<> databaseReady = database->init();
        co_await delayFor(options.splashDelay);
        co_await container.read(localStorageProvider)->init();
        logInfo(QStringLiteral("----LocalStorage Init----"));
        co_await std::move(databaseReady);
        logInfo(QStringLiteral("----LocalDb Init----"));
        co_await container.read(currentUserControllerProvider)->init();
        logInfo(QStringLiteral("----CurrentUser Init----"));
        co_await container.read(readerSettingsProvider)->load();
        co_await HtmlViewController::loadCSSIntoDevice(container.read(assetLoaderProvider));
    } catch (const std::logic_error &) {
        throw; // a programming error passes unchanged: the zone logs it and the splash stays
    } catch (...) {
        throw AppInitializationException(AppException(errorText(std::current_exception())));
    }
    co_return container;
}

AppRoot::AppRoot(ProviderContainer container, std::shared_ptr<RouteStackKey> routeStackKey, QWidget *parent)
    : QWidget(parent), m_container(std::move(container)), m_routeStack(new RouteStack)
{
    setObjectName(QStringLiteral("appRoot"));
    setWindowTitle(QStringLiteral("Quillory"));
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    setPalette(AppTheme::palette());
    setAutoFillBackground(true);
    routeStackKey->routeStack = m_routeStack;
    m_routeStack->setHome(new HomeView(m_container));
    m_hotkeys = new HotkeysGlobalRegister(globalKeyActions(m_container), this);
    auto *listener = new NavigationEventListener(m_container.read(eventBusProvider), routeStackKey, m_routeStack, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(listener);
    qApp->installEventFilter(this);
    auto settings = m_container.read(readerSettingsProvider);
    m_themeWatch = settings->watch([this, settings] { followTheme(settings->theme()); });
}

void AppRoot::followTheme(const QString &theme)
{
    const AppTheme::Mode mode = AppTheme::modeFromText(theme);
    const bool dark = mode == AppTheme::Mode::dark || (mode == AppTheme::Mode::system && AppTheme::systemPrefersDark());
    if (dark == AppTheme::isDark())
        return;
    AppTheme::setDark(dark);
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        AppTheme::applyTo(*app);
    setPalette(AppTheme::palette());
    // Views take their colours when they are made: the workspace is made again, after the
    // choice's own event, from the same controllers, so it shows the tabs, panels and queries it
    // showed, in the new colours.
    QTimer::singleShot(0, this, [this] { m_routeStack->setHome(new HomeView(m_container)); });
}

void AppRoot::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    installMenus();
}

void AppRoot::installMenus()
{
    auto *main = qobject_cast<QMainWindow *>(window());
    if (!main || main->findChild<QMenu *>(QStringLiteral("menuEdit")))
        return;
    QMenuBar *bar = main->menuBar();
    QPointer<HotkeysGlobalRegister> keys = m_hotkeys;
    // The key is shown beside the entry and bound once, by the window's shortcuts.
    auto entry = [keys](QMenu *menu, const QString &text, const QString &key, std::type_index intent) {
        QAction *action = menu->addAction(key.isEmpty() ? text : text + QLatin1Char('\t') + key);
        QObject::connect(action, &QAction::triggered, menu, [keys, intent] {
            if (keys)
                keys->invoke(intent);
        });
        return action;
    };
    auto pages = m_container.read(pagesInSightProvider);
    QMenu *file = main->findChild<QMenu *>(QStringLiteral("menuFile"));
    if (!file)
        file = bar->addMenu(QStringLiteral("&File"));
    // Before the interface file's Quit.
    QAction *quit = file->actions().value(0);
    QAction *print = entry(file, QStringLiteral("&Print..."), QStringLiteral("Ctrl+P"), typeid(PrintIntent));
    QAction *exporting = file->addAction(QStringLiteral("&Export My Notes and Marks..."));
    connect(exporting, &QAction::triggered, this, [this] { spawn(exportReaderData(m_container, window())); });
    QAction *importing = file->addAction(QStringLiteral("&Import My Notes and Marks..."));
    connect(importing, &QAction::triggered, this, [this] { importReaderDataDialog(m_container, window()); });
    if (quit) {
        file->removeAction(quit);
        file->addSeparator();
        file->addAction(quit);
    }
    connect(file, &QMenu::aboutToShow, print, [print, pages] { print->setEnabled(pages->current() != nullptr); });

    QMenu *edit = new QMenu(QStringLiteral("&Edit"), bar);
    edit->setObjectName(QStringLiteral("menuEdit"));
    QAction *copy = edit->addAction(QStringLiteral("&Copy\tCtrl+C"));
    connect(copy, &QAction::triggered, this, [pages] {
        if (PageCommands *page = pages->current())
            page->copySelection();
    });
    edit->addSeparator();
    QAction *find = entry(edit, QStringLiteral("&Find in Page..."), QStringLiteral("Ctrl+F"), typeid(FindInPageIntent));
    QAction *next = entry(edit, QStringLiteral("Find &Next"), QStringLiteral("F3"), typeid(FindNextIntent));
    QAction *previous = entry(edit, QStringLiteral("Find Pre&vious"), QStringLiteral("Shift+F3"),
                              typeid(FindPreviousIntent));
    connect(edit, &QMenu::aboutToShow, edit, [pages, copy, find, next, previous] {
        for (QAction *action : {copy, find, next, previous})
            action->setEnabled(pages->current() != nullptr);
    });
    bar->addMenu(edit);

    QMenu *view = new QMenu(QStringLiteral("&View"), bar);
    view->setObjectName(QStringLiteral("menuView"));
    entry(view, QStringLiteral("&Larger Text"), QStringLiteral("Ctrl++"), typeid(TextLargerIntent));
    entry(view, QStringLiteral("&Smaller Text"), QStringLiteral("Ctrl+-"), typeid(TextSmallerIntent));
    entry(view, QStringLiteral("&Normal Text Size"), QStringLiteral("Ctrl+0"), typeid(TextNormalIntent));
    view->addSeparator();
    entry(view, QStringLiteral("Ne&xt Tab"), QStringLiteral("Ctrl+Tab"), typeid(NextTabIntent));
    entry(view, QStringLiteral("P&revious Tab"), QStringLiteral("Ctrl+Shift+Tab"), typeid(PreviousTabIntent));
    entry(view, QStringLiteral("Reopen &Closed Tab"), QStringLiteral("Ctrl+Shift+T"), typeid(ReopenClosedTabIntent));
    bar->addMenu(view);
    installHelpMenu(bar, m_container, this);
}

AppRoot::~AppRoot()
{
    qApp->removeEventFilter(this);
}

bool AppRoot::eventFilter(QObject *watched, QEvent *event)
{
    // A press that no focusable control takes releases the keyboard focus.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto *target = static_cast<QWidget *>(watched);
        if (isAncestorOf(target) && !(target->focusPolicy() & Qt::ClickFocus)) {
            QWidget *focused = QApplication::focusWidget();
            bool insideFocusable = false;
            for (QWidget *w = target; w && w != this; w = w->parentWidget())
                insideFocusable = insideFocusable || (w->focusPolicy() & Qt::ClickFocus);
            if (focused && !insideFocusable && isAncestorOf(focused))
                focused->clearFocus();
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qly
