// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/app.h"
#include "app/features/help/help_view.h"
#include "app/features/home/home_controller.h"
#include "app/features/settings/settings_view.h"
#include "app/shared/services/local_storage.h"
#include "app/shared/services/plugin_providers.h"
#include "app/shared/views/route_stack.h"
#include "support/content_fixture.h"
#include "support/fake_plugins.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace qly;

namespace {

// Checks the Help menu and the manual in a real main window fed with a few rows of made-up
// content. The rows decide what the menu offers: with these two topics there is no entry about the
// encyclopedia, with the larger set below there is. MainWindow puts the stored preferences, the
// services and the application's root together in the order they need, and the tests then press F1
// or trigger entries and read the route names to see what was opened.
const QByteArray plainRows =
    "INSERT INTO xenon_data (id, parent, title, body) VALUES (6, 0, 'Plant Foods', '<p>Plants</p>'), "
    "(100, 6, 'Kale', '<p>Kale.</p>');\n";
// Adds topic 900 and an index row whose data_id points to it. It is built from plainRows, which
// works because objects in one source file are initialised from top to bottom.
const QByteArray withAboutTopic =
    plainRows + "INSERT INTO xenon_data (id, parent, title, body) VALUES "
                "(900, 0, 'About this encyclopedia', '<p>Where the content comes from.</p>');\n"
                "INSERT INTO xenon_index (id, data_id, title) VALUES (1, 900, 'About this encyclopedia');\n";

// The application's window: its root in a main window with the interface file's File menu.
struct MainWindow {
    // The storage reads from the preferences, and the content fixture takes the storage and the
    // registry as overrides. All three must therefore be declared before the fixture, since
    // members are initialised in the order of their declaration and not in the order written here.
    explicit MainWindow(const QByteArray &rows, bool firstStart = false)
        : storage(std::make_shared<LocalStoragePrefsImpl>([p = preferences] { return p; })),
          f(rows, {localStorageProvider.overrideWithValue(storage), pluginRegistryProvider.overrideWithValue(registry)})
    {
        if (!firstStart)
            preferences->values.insert("saw_tutorial", true); // no user manual over the workspace at the start
        // Runs after the preference is set and before the root is built, so the application starts
        // with storage that is ready.
        test::await(storage->init());
        root = new AppRoot(f.container, std::make_shared<RouteStackKey>());
        // Only File is made here. The Help menu that help() looks for has to be added by the
        // application.
        main.menuBar()->addMenu("&File")->setObjectName("menuFile");
        main.setCentralWidget(root);
        main.resize(1200, 800);
        main.show();
        QApplication::setActiveWindow(&main);
        // An ASSERT cannot be used here, because it returns from the function in a way a
        // constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
        test::finishAnimations(&main);
    }
    // Looked up by object name on each call, and null while there is no such menu.
    QMenu *help() const { return main.findChild<QMenu *>("menuHelp"); }
    RouteStack *routeStack() const { return root->findChild<RouteStack *>(); }
    // Gives each entry as the reader sees it, leaving out separators and hidden actions. A
    // shortcut follows after a tab, so the manual's entry reads "&User Manual\tF1".
    QStringList visibleEntries() const
    {
        QStringList labels;
        for (QAction *action : help()->actions())
            if (!action->isSeparator() && action->isVisible())
                labels << action->text() +
                              (action->shortcut().isEmpty() ? QString() : "\t" + action->shortcut().toString());
        return labels;
    }
    // Matches the whole text including its "&", and finds hidden entries too. It gives null when
    // there is none, so a test that triggers the result at once relies on the label being there.
    QAction *entry(const QString &label) const
    {
        for (QAction *action : help()->actions())
            if (action->text() == label)
                return action;
        return nullptr;
    }
    std::shared_ptr<test::MemoryPreferences> preferences = std::make_shared<test::MemoryPreferences>();
    std::shared_ptr<PluginRegistry> registry = [] {
        auto plugins = std::make_shared<PluginRegistry>();
        plugins->registerPlugin(PluginRegistry::packageInfo, std::make_shared<test::FixedPackageInfo>("12"));
        return plugins;
    }();
    std::shared_ptr<LocalStoragePrefsImpl> storage;
    test::ContentFixture f;
    // Declared after the fixture and so destroyed before it: the root, which the main window owns
    // as its central widget, goes while the container it uses still exists.
    QMainWindow main;
    AppRoot *root = nullptr;
};

} // namespace

TEST(HelpMenu, F1OpensTheManualWithItsDesktopPageAndTheMenuOffersTheRest)
{
    MainWindow w(plainRows);
    ASSERT_NE(w.help(), nullptr);
    // Leaves time for an entry about the encyclopedia to turn up, so that its absence below means
    // something.
    test::settle(10);
    EXPECT_EQ(w.visibleEntries(), (QStringList{"&User Manual\tF1", "&Keyboard Shortcuts", "&About Quillory"}))
        << "no topic about the encyclopedia in this content: no entry for it";

    // F1, pressed wherever the focus is in the window.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w.main, Qt::Key_F1);
    test::finishAnimations(&w.main);
    // The last route name is the one on top of the stack.
    ASSERT_EQ(w.routeStack()->routeNames().last(), "helpManual");
    auto *manual = w.root->findChild<HelpManualView *>();
    ASSERT_NE(manual, nullptr);
    EXPECT_GE(manual->manual()->texts().size(), 10) << "the manual's own entries, as they were";
    EXPECT_TRUE(manual->manual()->isVisible());
    // Tab 1 is the desktop page. The click is aimed with tabRect, which uses the tab bar's own
    // coordinates.
    QTest::mouseClick(manual->tabs(), Qt::LeftButton, {}, manual->tabs()->tabRect(1).center());
    EXPECT_TRUE(manual->desktop()->isVisible());
    EXPECT_EQ(manual->desktop()->headings(),
              (QStringList{"Keys", "Mouse", "Searching", "Marks and notes", "Printing", "Translation"}));
    test::settle(5);
    EXPECT_TRUE(w.main.grab().save(test::screenshotPath("help_desktop_page.png")));
    // Pressed inside the manual this time, where the key must find the open route and not push
    // another.
    QTest::keyClick(manual, Qt::Key_F1);
    test::finishAnimations(&w.main);
    EXPECT_EQ(w.routeStack()->routeNames().count("helpManual"), 1) << "F1 again does not stack a second manual";
    QTest::mouseClick(manual->backButton(), Qt::LeftButton);
    test::finishAnimations(&w.main);
    EXPECT_FALSE(w.routeStack()->routeNames().contains("helpManual"));

    // Keyboard Shortcuts: the manual at its desktop page, which lists the keys.
    w.entry("&Keyboard Shortcuts")->trigger();
    test::finishAnimations(&w.main);
    // Looked up again because the earlier manual was closed and its pointer may no longer be used.
    manual = w.root->findChild<HelpManualView *>();
    ASSERT_NE(manual, nullptr);
    // Visible without a click on its tab, which is the difference between this entry and F1.
    EXPECT_TRUE(manual->desktop()->isVisible());
    QMetaObject::invokeMethod(manual->backButton(), "click");
    test::finishAnimations(&w.main);

    // About Quillory: the version and the licences.
    w.entry("&About Quillory")->trigger();
    test::finishAnimations(&w.main);
    auto *about = w.root->findChild<AboutView *>();
    ASSERT_NE(about, nullptr);
    // The version arrives after the view is built, so the text is polled before the licences are
    // looked for in it.
    ASSERT_TRUE(test::waitUntil([&] { return about->text().startsWith("Version 1.0.0\n"); }));
    for (const char *licence :
         {"WordNet 3.0", "GNU General Public License, version 3 or later", "Qt ", "SQLite", "Apertium",
          "SIL Open Font License", "USDA National Nutrient Database", "Expression Atlas anatomograms", "CC BY 4.0"})
        EXPECT_TRUE(about->text().contains(licence)) << licence;
}

TEST(HelpMenu, AboutThisEncyclopediaOpensTheContentsOwnTopicFoundThroughTheIndex)
{
    MainWindow w(withAboutTopic);
    // The entry depends on a lookup in the content, so it appears some time after the window does.
    ASSERT_TRUE(test::waitUntil([&] { return w.visibleEntries().contains("About this &Encyclopedia"); }));
    EXPECT_EQ(w.visibleEntries(),
              (QStringList{"&User Manual\tF1", "&Keyboard Shortcuts", "About this &Encyclopedia", "&About Quillory"}));
    w.entry("About this &Encyclopedia")->trigger();
    // The topic with id 900 from the test's rows has to open in a workspace tab, not in a route of
    // its own.
    ASSERT_TRUE(test::waitUntil([&] { return !w.f.tabs().isEmpty() && w.f.tabs().at(0).openedTopic() == 900; }));

    // The menu as it opens, for a look.
    w.help()->popup(w.main.mapToGlobal(QPoint(120, 20)));
    test::settle(10);
    // A popup menu is a window of its own and is missing from a picture of the main window, so it
    // is painted on top of it.
    QPixmap picture = w.main.grab();
    {
        // The inner block ends the painter before the picture is saved.
        QPainter painter(&picture);
        // The position of a popup is in screen coordinates and has to be turned into the window's.
        painter.drawPixmap(w.main.mapFromGlobal(w.help()->pos()), w.help()->grab());
    }
    EXPECT_TRUE(picture.save(test::screenshotPath("help_menu.png")));
    w.help()->hide();
}

TEST(HelpMenu, TheManualOfTheFirstStartHasTheDesktopPageAndF1DoesNotStackAnother)
{
    // With true the "saw_tutorial" preference stays unset, and the manual opens by itself over the
    // workspace.
    MainWindow w(plainRows, true);
    ASSERT_TRUE(test::waitUntil([&] { return w.routeStack()->routeNames().contains("userManual"); }));
    auto *manual = w.root->findChild<HelpManualView *>();
    ASSERT_NE(manual, nullptr);
    EXPECT_EQ(manual->tabs()->tabText(1), "On the Desktop");
    EXPECT_EQ(manual->desktop()->headings().first(), "Keys");
    // The manual shown at the start is named "userManual" and the one from F1 "helpManual", so
    // counting one name would miss a second manual. The depth of the stack catches both.
    const int depth = w.routeStack()->depth();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w.main, Qt::Key_F1);
    test::finishAnimations(&w.main);
    EXPECT_EQ(w.routeStack()->depth(), depth);
}
