#include "app/app.h"
#include "app/app_view.h"
#include "app/features/app_init_error/app_init_error_view.h"
#include "app/features/splash/splash_view.h"
#include "app/shared/views/app_logo.h"
#include "app/shared/views/navigator.h"
#include "app/shared/views/snackbar_host.h"
#include "app/utils/breakpoints.h"
#include "app/utils/event_bus.h"
#include "app/utils/zone.h"
#include "qt_plugins.h"
#include "support/fake_plugins.h"
#include "support/test_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QDateTime>
#include <QPointer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qly;
using namespace std::chrono_literals;

namespace {

// An application view with the host's plug-ins, except that folders and settings live in a
// temporary folder.
struct Launch {
    explicit Launch(std::chrono::milliseconds splash = 0ms)
    {
        auto &registry = *view.registry();
        registry.registerPlugin(PluginRegistry::packageInfo, std::make_shared<test::FixedPackageInfo>("12"));
        registry.registerPlugin(PluginRegistry::directories, std::make_shared<test::TempDirectories>(home.path()));
        registry.registerPlugin(PluginRegistry::preferences,
                                std::make_shared<QtPreferencesPlugin>(home.filePath("prefs.ini")));
        registry.registerPlugin(PluginRegistry::sqlite, std::make_shared<QtSqlitePlugin>());
        view.setAssetDirectory(test::buildAssetDirectory());
        view.resize(1000, 700);
        view.show();
        options.splashDelay = splash;
        setZoneHandler(App::zoneHandler(&view)); // as the host's main does
    }
    ~Launch() { setZoneHandler(nullptr); }

    void start() { spawn(App::run(&view, options)); }
    QString databasePath() const { return home.path() + "/data/QLY/radon0.12"; }
    template <typename T>
    T *rootAs() const
    {
        return qobject_cast<T *>(view.root());
    }

    QTemporaryDir home;
    AppView view;
    AppOptions options;
};

} // namespace

TEST(Startup, TheSplashShowsForASecondThenTheRootWithTheCopiedDatabase)
{
    Launch launch(1000ms);
    QElapsedTimer clock;
    clock.start();
    launch.start();
    ASSERT_TRUE(test::waitUntil([&] { return launch.rootAs<SplashView>() != nullptr; }));
    EXPECT_TRUE(launch.view.root()->findChild<AppLogo *>()->hasImage());
    EXPECT_EQ(launch.view.root()->findChild<AppLogo *>()->width(), 150);
    launch.view.grab().save("startup_splash.png");

    ASSERT_TRUE(test::waitUntil([&] { return launch.rootAs<AppRoot>() != nullptr; }));
    EXPECT_GE(clock.elapsed(), 1000);
    EXPECT_TRUE(QFile::exists(launch.databasePath()));
    EXPECT_EQ(launch.view.window()->windowTitle(), "Quillory");
    launch.view.grab().save("startup_home.png");
}


TEST(Startup, AGarbageDatabaseShowsTheErrorScreenAndIsKept)
{
    test::LogCapture log;
    Launch launch;
    QDir().mkpath(launch.home.path() + "/data/QLY");
    QFile garbage(launch.databasePath());
    garbage.open(QIODevice::WriteOnly);
    garbage.write("not a database, only words\n");
    garbage.close();

    launch.start();
    ASSERT_TRUE(test::waitUntil([&] { return launch.rootAs<AppInitErrorView>() != nullptr; }));
    auto *screen = launch.rootAs<AppInitErrorView>();
    EXPECT_TRUE(screen->message().startsWith("Open failed: ")) << screen->message();
    auto *label = screen->findChild<QLabel *>("initErrorMessage");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), screen->message());
    EXPECT_TRUE(screen->findChildren<QPushButton *>().isEmpty()) << "nothing else is usable";
    EXPECT_TRUE(log.contains("Error on zone"));
    launch.view.grab().save("startup_error.png");

    QFile kept(launch.databasePath());
    kept.open(QIODevice::ReadOnly);
    EXPECT_EQ(kept.readAll(), "not a database, only words\n");
}

TEST(Startup, ADamagedDatabaseIsNamedOnTheErrorScreenAndNotWrittenTo)
{
    test::LogCapture log;
    Launch launch;
    QDir().mkpath(launch.home.path() + "/data/QLY");
    // The shipped content with 64 KiB in its middle zeroed, as a failing disk leaves it.
    QFile shipped(test::buildAssetDirectory() + "/radon0.12");
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    QByteArray damaged = shipped.readAll();
    ASSERT_GT(damaged.size(), 4 * 1024 * 1024);
    damaged.replace(damaged.size() / 2, 64 * 1024, QByteArray(64 * 1024, '\0'));
    QFile file(launch.databasePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(damaged);
    file.close();

    launch.start();
    ASSERT_TRUE(test::waitUntil([&] { return launch.rootAs<AppInitErrorView>() != nullptr; }));
    const QString message = launch.rootAs<AppInitErrorView>()->message();
    EXPECT_TRUE(message.contains(" is damaged ")) << message;
    EXPECT_TRUE(message.contains(launch.databasePath())) << message;
    launch.view.grab().save("startup_damaged.png");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == damaged) << "not a byte of the damaged file is written";
    EXPECT_FALSE(QFile::exists(launch.databasePath() + "-journal"));
}

TEST(Startup, AProgrammingErrorIsOnlyLoggedAndTheSplashStays)
{
    test::LogCapture log;
    AppView view; // a host that forgot to register its plug-ins
    view.setAssetDirectory(test::buildAssetDirectory());
    AppOptions options;
    options.splashDelay = 0ms;
    spawn(App::run(&view, options));
    ASSERT_TRUE(test::waitUntil([&] { return log.contains("Error on zone"); }));
    test::settle();
    EXPECT_NE(qobject_cast<SplashView *>(view.root()), nullptr);
    setZoneHandler(nullptr);
}

TEST(Startup, TheRootShowsSnackbarsFromTheBusAndATapOutsideControlsDropsFocus)
{
    Launch launch;
    launch.start();
    ASSERT_TRUE(test::waitUntil([&] { return launch.rootAs<AppRoot>() != nullptr; }));
    AppRoot *root = launch.rootAs<AppRoot>();
    root->container().read(eventBusProvider)->emit(NavigationEvent::snackBar(AppSnackbar::text("Welcome")));
    ASSERT_TRUE(test::waitUntil([&] { return root->navigator()->snackbars()->current() != nullptr; }));

    auto *page = new QWidget;
    auto *field = new QLineEdit(page);
    field->move(200, 200);
    root->navigator()->pushPage(page);
    launch.view.activateWindow();
    field->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return field->hasFocus(); }));
    QTest::mouseClick(root->navigator()->top()->host(), Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_FALSE(field->hasFocus());
}

TEST(Breakpoints, WidthsFallIntoTheNamedRangesAndTheWidthTests)
{
    const std::pair<int, std::optional<QString>> cases[] = {
        {0, "MOBILE"},     {500, "MOBILE"},   {501, "TABLET"},       {900, "TABLET"},
        {901, "DESKTOP"},  {1200, "DESKTOP"}, {1201, std::nullopt},  {1500, std::nullopt},
        {1920, std::nullopt}, {1921, "4K"},   {5000, "4K"},
    };
    for (const auto &[width, name] : cases)
        EXPECT_EQ(breakpointFor(width), name) << width;

    EXPECT_TRUE(isSmallScreen(599));
    EXPECT_FALSE(isSmallScreen(600));
    EXPECT_TRUE(isMediumScreen(600));
    EXPECT_TRUE(isMediumScreen(899));
    EXPECT_FALSE(isMediumScreen(900));
    EXPECT_TRUE(isLargeScreen(900));
    EXPECT_FALSE(isLargeScreen(899));
}

// Closing the application closes the content database cleanly (once the search index it builds
// after start-up is done with it), so the next start may skip reading every page.
TEST(Startup, ClosingTheWorkspaceClosesTheDatabaseCleanly)
{
    Launch launch;
    launch.start();
    ASSERT_TRUE(test::waitUntil([&] { return launch.rootAs<AppRoot>() != nullptr; }));
    EXPECT_FALSE(QFile::exists(launch.databasePath() + ".closed")) << "not while it is open";
    QPointer<QWidget> root = launch.view.root();
    launch.view.setRoot(nullptr);
    ASSERT_TRUE(test::waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return root.isNull();
    }));
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(launch.databasePath() + ".closed"); }, 30000));
    const QDateTime closed = QFileInfo(launch.databasePath()).lastModified();
    QFile fingerprint(launch.databasePath() + ".closed");
    ASSERT_TRUE(fingerprint.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(fingerprint.readAll()),
              QString("%1 %2").arg(QFileInfo(launch.databasePath()).size()).arg(closed.toMSecsSinceEpoch()));
}
