// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app_delegate.h"
#include "main_app_window.h"
#include "app/app_view.h"
#include "platform/plugin_registry.h"
#include "platform/plugins.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qly;

TEST(DesktopHost, TheWindowKeepsTheInterfaceFilesFrameAndRegistersThePluginsInOrder)
{
    MainAppWindow window;
    EXPECT_EQ(window.size(), QSize(1280, 800)) << "the interface file's size, not the view's";
    EXPECT_EQ(window.windowTitle(), "Quillory");
    ASSERT_NE(window.appView(), nullptr);
    EXPECT_EQ(window.centralWidget(), window.appView());
    EXPECT_EQ(window.appView()->registry()->names(),
              (QStringList{"device_info", "in_app_review", "package_info", "clipboard", "directories",
                           "device_identifier", "printing", "preferences", "sqlite", "url_launcher"}));
    const auto info = window.appView()->registry()->get<PackageInfoPlugin>(PluginRegistry::packageInfo)->packageInfo();
    EXPECT_FALSE(info.buildNumber.isEmpty());
    bool ok = false;
    info.buildNumber.toInt(&ok);
    EXPECT_TRUE(ok) << "the build number is a whole number";
}

TEST(DesktopHost, ClosingTheMainWindowQuitsTheApplication)
{
    ASSERT_TRUE(AppDelegate::applicationShouldTerminateAfterLastWindowClosed());
    ASSERT_TRUE(QGuiApplication::quitOnLastWindowClosed());
    MainAppWindow window;
    window.show();
    bool timedOut = false;
    QTimer::singleShot(100, &window, [&] { window.close(); });
    QTimer::singleShot(5000, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(timedOut) << "the event loop should end when the window closes";
}

TEST(DesktopHost, TheWindowComesBackWithTheFrameItWasClosedIn)
{
    auto preferences = [] {
        MainAppWindow probe;
        return probe.appView()->registry()->get<PreferencesPlugin>(PluginRegistry::preferences);
    };
    {
        MainAppWindow window;
        window.show();
        window.setGeometry(QRect(40, 60, 900, 640));
        window.close();
    }
    {
        MainAppWindow window;
        EXPECT_EQ(window.size(), QSize(900, 640)) << "the size it was closed at";
        EXPECT_EQ(window.geometry().topLeft(), QPoint(40, 60));
        window.show();
        window.showMaximized();
        window.close();
    }
    {
        MainAppWindow window;
        window.show();
        EXPECT_TRUE(window.isMaximized()) << "maximised stays maximised";
        window.close();
    }
    // A stored frame of the wrong kind or damaged is the interface file's frame.
    const QVariant stored[] = {true, QString("not a frame"), QString("AAAA"), 42};
    for (const QVariant &value : stored) {
        preferences()->set(QString::fromLatin1(MainAppWindow::framePreference), value);
        MainAppWindow window;
        EXPECT_EQ(window.size(), QSize(1280, 800)) << value.toString().toStdString();
    }
    preferences()->remove(QString::fromLatin1(MainAppWindow::framePreference));
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The preferences of these windows go to a folder of their own, never the user's.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    AppDelegate app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
