// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/app.h"
#include "app/app_view.h"
#include "app/features/annotations/annotations_service.h"
#include "app/features/app_init_error/app_init_error_view.h"
#include "app/features/splash/splash_view.h"
#include "app/features/home/home_controller.h"
#include "app/features/home/tab_controller.h"
#include "app/features/html_view/desktop_html_view.h"
#include "app/features/navigator/navigator_view.h"
#include "app/features/topic/topic_controller.h"
#include "app/features/topic/topic_view.h"
#include "app/utils/theme.h"
#include "app/shared/services/local_db.h"
#include "app/shared/views/app_logo.h"
#include "app/shared/views/route_stack.h"
#include "app/shared/views/snackbar_host.h"
#include "app/utils/breakpoints.h"
#include "app/utils/html_document.h"
#include "app/utils/text_marks.h"
#include "app/utils/event_bus.h"
#include "app/utils/zone.h"
#include "qt_plugins.h"
#include "support/content_fixture.h"
#include "support/fake_plugins.h"
#include "support/test_support.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QTest>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QDateTime>
#include <QPointer>
#include <QRegularExpression>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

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
        options.overrides.push_back(test::closedServices());
        setZoneHandler(App::zoneHandler(&view)); // as the host's main does
    }
    ~Launch() { setZoneHandler(nullptr); }

    void start() { spawn(App::run(&view, options)); }
    QString databasePath() const { return home.path() + "/data/QLY/radon0.12"; }
    // The shipped database in place, as a first start copies it, with `sql` run on it.
    void seedDatabase(const char *sql) const
    {
        QDir().mkpath(home.path() + "/data/QLY");
        const QString path = databasePath();
        ASSERT_TRUE(QFile::copy(test::buildAssetDirectory() + "/radon0.12", path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        sqlite3 *db = nullptr;
        test::checkSqlite(db, sqlite3_open(path.toUtf8().constData(), &db), "open");
        test::checkSqlite(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr), "seed");
        sqlite3_close(db);
    }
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

// The shipped content with the reader's notes and a bookmark, then 64 KiB in its middle zeroed
// as a failing disk leaves it: the start restores the content, carries the reader's rows over,
// keeps the damaged file aside untouched and tells the reader what was kept.
TEST(Startup, ADamagedDatabaseIsRestoredWithTheReadersRowsAndTheReaderIsTold)
{
    test::LogCapture log;
    Launch launch;
    ASSERT_NO_FATAL_FAILURE(launch.seedDatabase(
        "INSERT INTO xenon_note (text, date, data_id) VALUES ('Steep it longer', 1, 100), ('Ask about dosage', 2, 101); "
        "INSERT INTO xenon_bookmark (data_id, created) VALUES (100, '2026-05-01')"));
    const QString path = launch.databasePath();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray damaged = file.readAll();
    ASSERT_GT(damaged.size(), 4 * 1024 * 1024);
    damaged.replace(damaged.size() / 2, 64 * 1024, QByteArray(64 * 1024, '\0'));
    file.seek(0);
    file.write(damaged);
    file.close();

    launch.start();
    ASSERT_TRUE(test::waitUntil([&] { return launch.rootAs<AppRoot>() != nullptr; }, 20000));
    AppRoot *root = launch.rootAs<AppRoot>();
    ASSERT_TRUE(test::waitUntil([&] { return root->routeStack()->snackbars()->current() != nullptr; }));
    const QString told = root->routeStack()->snackbars()->current()->text();
    EXPECT_TRUE(told.startsWith("The encyclopedia file was damaged and has been restored. Kept: 2 notes, 1 bookmark, "
                                "0 highlights."))
        << told;
    SnackbarView *shown = root->routeStack()->snackbars()->current();
    EXPECT_GE(shown->height(), shown->heightForWidth(shown->width())) << "every line of it shows";
    launch.view.grab().save("startup_restored.png");

    const auto notes = test::await(
        root->container().read(localDbProvider)->rawQuery("SELECT text FROM xenon_note ORDER BY id"));
    ASSERT_EQ(notes.size(), 2);
    EXPECT_EQ(notes[1]["text"].toString(), "Ask about dosage");
    const QStringList aside = QDir(launch.home.path() + "/data/QLY").entryList({"radon0.12.damaged-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(launch.home.path() + "/data/QLY/" + aside.first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll() == damaged) << "not a byte of the damaged file is written";
    EXPECT_TRUE(told.contains(aside.first())) << "the reader is told where it is";
}

namespace {

// Highlights `words` on a topic as a reader's selection of them does: a span of the highlight's
// class naming the row, around the words in the stored body.
BodyMarker highlighting(const QString &words)
{
    return [words](const QString &stored, qint64 id) -> std::optional<QString> {
        HtmlDocument document = HtmlDocument::parse(stored);
        const qsizetype at = textStreamOf(*document.body()).text.indexOf(words);
        if (at < 0)
            return std::nullopt;
        wrapTextRange(*document.body(), at, at + words.size(), [id] {
            auto mark = HtmlNode::element("span");
            mark->setAttribute("class", markClass(AnnotationType::highlight));
            mark->setAttribute(QString::fromLatin1(annotationIdAttribute), QString::number(id));
            return mark;
        });
        return storedBodyText(document);
    };
}

// The leaf pages of the topics' table whose bytes hold `text`.
QList<qint64> topicPagesHolding(const QString &path, const QByteArray &text)
{
    sqlite3 *db = nullptr;
    test::checkSqlite(db, sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), "open");
    sqlite3_stmt *statement = nullptr;
    test::checkSqlite(db,
                      sqlite3_prepare_v2(db, "SELECT pageno FROM dbstat WHERE name = 'xenon_data' AND pagetype = 'leaf'",
                                         -1, &statement, nullptr),
                      "dbstat");
    QSet<qint64> leaves;
    while (sqlite3_step(statement) == SQLITE_ROW)
        leaves.insert(sqlite3_column_int64(statement, 0));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    QList<qint64> pages;
    for (qsizetype at = bytes.indexOf(text); at >= 0; at = bytes.indexOf(text, at + 1))
        if (const qint64 page = at / 4096 + 1; leaves.contains(page) && !pages.contains(page))
            pages << page;
    return pages;
}

} // namespace

// The reader's highlights on four topics, then the page of one of them damaged as a failing disk
// damages it: the start restores the shipped content and puts the highlights back onto the
// restored topics, from their text in the damaged file. The one whose topic was on the damaged
// page, one on words an earlier correction had added to its topic and one on a topic an earlier
// update added cannot be put back; their rows stay, and the reader is told how many.
TEST(Startup, ARestoreOfADamagedFilePutsTheReadersHighlightsBack)
{
    constexpr qint64 glycolysis = 30279;
    test::LogCapture log;
    Launch launch;
    const QString path = launch.databasePath();
    auto db = test::openContentDatabase(test::buildAssetDirectory() + "/radon0.12", launch.home.path() + "/data");
    const auto titleOf = [&](qint64 id) {
        return test::await(db->rawQuery("SELECT title FROM xenon_data WHERE id = ?", {id}))
            .value(0)
            .value("title")
            .toString();
    };
    // Two topics on pages of their own, away from the one of Glycolysis.
    const QList<qint64> glycolysisPages = topicPagesHolding(path, titleOf(glycolysis).toUtf8());
    qint64 onDamagedPage = 0;
    qint64 corrected = 0;
    qint64 damagedPage = 0;
    for (const DbRow &row :
         test::await(db->rawQuery("SELECT id, title FROM xenon_data WHERE length(body) BETWEEN 300 AND 2000 "
                                  "AND length(title) > 12 "
                                  "AND id NOT BETWEEN 30000 AND 30600 ORDER BY id LIMIT 400"))) {
        const QList<qint64> pages = topicPagesHolding(path, row.value("title").toString().toUtf8());
        if (pages.size() != 1 || glycolysisPages.contains(pages.first()) || pages.first() == damagedPage)
            continue;
        if (!onDamagedPage) {
            onDamagedPage = row.value("id").toLongLong();
            damagedPage = pages.first();
        } else {
            corrected = row.value("id").toLongLong();
            break;
        }
    }
    ASSERT_TRUE(onDamagedPage && corrected);
    test::await(db->rawQuery("UPDATE xenon_data SET body = body || '<p>Steeping it overnight doubles the yield.</p>' "
                             "WHERE id = ?",
                             {corrected}));
    constexpr qint64 added = 990001; // by an update since: not in the shipped content
    test::await(db->rawQuery("INSERT INTO xenon_data (id, parent, title, body) VALUES (?, 0, 'Moringa Leaf Tea', "
                             "'<p>Moringa leaves are dried and steeped.</p>')",
                             {added}));
    const QString damagedBody = test::await(db->rawQuery("SELECT body FROM xenon_data WHERE id = ?", {onDamagedPage}))
                                    .value(0)
                                    .value("body")
                                    .toString();
    const QString firstText = textStreamOf(*HtmlDocument::parse(damagedBody).body()).text;
    const QString firstWords = QRegularExpression("[A-Za-z]{5,}").match(firstText).captured();
    ASSERT_FALSE(firstWords.isEmpty());
    LocalDbAnnotationsServiceImpl annotations(db);
    const QDateTime made = QDateTime::fromMSecsSinceEpoch(1700000000000);
    const auto highlight = [&](qint64 topic, const QString &words) {
        const std::optional<MarkChange> change = test::await(annotations.addMark(
            Annotation{std::nullopt, words, AnnotationType::highlight, topic, made}, highlighting(words)));
        EXPECT_TRUE(change && change->body) << words.toStdString();
        return change ? change->body.value_or(QString()) : QString();
    };
    const QString markedGlycolysis = highlight(glycolysis, "pyruvic");
    highlight(onDamagedPage, firstWords);
    highlight(corrected, "doubles the yield");
    highlight(added, "dried and steeped");
    const DbRows rows = test::await(db->rawQuery("SELECT * FROM xenon_annotation ORDER BY id"));
    ASSERT_EQ(rows.size(), 4);
    db.reset();

    // Only the page of the second topic's row, its header overwritten.
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek((damagedPage - 1) * 4096);
        file.write(QByteArray(8, '\x55'));
    }
    {
        // What the restore meets: that topic's row unreadable, the others whole.
        sqlite3 *raw = nullptr;
        test::checkSqlite(raw, sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr), "open");
        for (const qint64 topic : {glycolysis, onDamagedPage, corrected, added}) {
            const QByteArray sql = "SELECT body FROM xenon_data WHERE id = " + QByteArray::number(topic);
            sqlite3_stmt *statement = nullptr;
            const int prepared = sqlite3_prepare_v2(raw, sql.constData(), -1, &statement, nullptr);
            const int rc = prepared == SQLITE_OK ? sqlite3_step(statement) : prepared;
            sqlite3_finalize(statement);
            EXPECT_EQ(rc == SQLITE_ROW, topic != onDamagedPage) << topic << ": " << rc;
        }
        sqlite3_close(raw);
    }

    launch.start();
    ASSERT_TRUE(test::waitUntil([&] { return launch.rootAs<AppRoot>() != nullptr; }, 20000));
    AppRoot *root = launch.rootAs<AppRoot>();
    ASSERT_TRUE(test::waitUntil([&] { return root->routeStack()->snackbars()->current() != nullptr; }));
    const QString told = root->routeStack()->snackbars()->current()->text();
    EXPECT_TRUE(told.startsWith("The encyclopedia file was damaged and has been restored. Kept: 0 notes, 0 bookmarks, "
                                "4 highlights. 3 highlights could not be put back on the restored pages and stay in "
                                "your list of marks."))
        << told;
    EXPECT_FALSE(told.contains("no longer drawn")) << told;

    auto restored = root->container().read(localDbProvider);
    EXPECT_EQ(test::await(restored->rawQuery("SELECT * FROM xenon_annotation ORDER BY id")), rows)
        << "every row as it was";
    const auto bodyOf = [&](qint64 id) {
        return test::await(restored->rawQuery("SELECT body FROM xenon_data WHERE id = ?", {id}))
            .value(0)
            .value("body")
            .toString();
    };
    const QString glycolysisBody = bodyOf(glycolysis);
    EXPECT_EQ(glycolysisBody, markedGlycolysis) << "the shipped text with the highlight where it was";
    const QString mark = QString("data-annotation=\"%1\"").arg(rows[0].value("id").toLongLong());
    EXPECT_TRUE(glycolysisBody.contains(mark + ">pyruvic</span>")) << glycolysisBody;
    EXPECT_FALSE(bodyOf(onDamagedPage).contains("data-annotation")) << "its old text could not be read";
    EXPECT_FALSE(bodyOf(corrected).contains("data-annotation")) << "its words are not in the shipped text";
    EXPECT_TRUE(test::await(restored->rawQuery("SELECT id FROM xenon_data WHERE id = ?", {added})).isEmpty());
    EXPECT_EQ(test::await(restored->rawQuery("PRAGMA integrity_check")).value(0).value("integrity_check").toString(),
              "ok");
}

// Damaged after this program closed it cleanly, with its modification time kept: the start checks
// only the header and opens it, the first read of the damaged page (the search index's build, a
// topic) tells the reader the file is damaged, and the next start restores it.
TEST(Startup, DamageFoundWhileReadingIsToldAndTheNextStartRestoresTheFile)
{
    test::LogCapture log;
    QByteArray damaged;
    QDateTime modified;
    QTemporaryDir carried;
    {
        Launch launch;
        ASSERT_NO_FATAL_FAILURE(launch.seedDatabase(
            "PRAGMA user_version = 12; INSERT INTO xenon_note (text, date, data_id) VALUES ('Steep it longer', 1, 100)"));
        const QString path = launch.databasePath();
        // A page of topics in the middle of the file, its header overwritten: the leaf of the
        // topics' table nearest the middle (the middle page itself may hold the tail of a long
        // body, whose damage no read notices).
        qint64 leaf = 0;
        {
            sqlite3 *db = nullptr;
            test::checkSqlite(db, sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr),
                              "open");
            sqlite3_stmt *s = nullptr;
            const QByteArray sql = QStringLiteral(
                                       "SELECT pageno FROM dbstat WHERE name = 'xenon_data' AND pagetype = 'leaf' "
                                       "ORDER BY abs(pageno - %1) LIMIT 1")
                                       .arg(QFileInfo(path).size() / 2 / 4096 + 1)
                                       .toUtf8();
            test::checkSqlite(db, sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr), "find a page of topics");
            if (sqlite3_step(s) == SQLITE_ROW)
                leaf = sqlite3_column_int64(s, 0);
            sqlite3_finalize(s);
            sqlite3_close(db);
        }
        ASSERT_GT(leaf, 1);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        const qsizetype page = qsizetype(leaf - 1) * 4096;
        bytes.replace(page, 8, QByteArray(8, '\x55'));
        file.seek(0);
        file.write(bytes);
        file.close();
        QFile closed(path + ".closed");
        ASSERT_TRUE(closed.open(QIODevice::WriteOnly));
        closed.write(QString("%1 %2")
                         .arg(QFileInfo(path).size())
                         .arg(QFileInfo(path).lastModified().toMSecsSinceEpoch())
                         .toUtf8());
        closed.close();

        launch.start();
        ASSERT_TRUE(test::waitUntil([&] { return launch.rootAs<AppRoot>() != nullptr; }, 20000));
        AppRoot *root = launch.rootAs<AppRoot>();
        ASSERT_TRUE(test::waitUntil(
            [&] {
                SnackbarView *shown = root->routeStack()->snackbars()->current();
                return shown && shown->text() == damagedDatabaseMessage();
            },
            30000));
        ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(path + ".repair"); }));
        QPointer<QWidget> gone = launch.view.root();
        launch.view.setRoot(nullptr);
        ASSERT_TRUE(test::waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return gone.isNull();
        }));
        test::settle(20);
        EXPECT_FALSE(QFile::exists(path + ".closed")) << "a damaged file is not closed as sound";
        for (const char *name : {"radon0.12", "radon0.12.repair"})
            ASSERT_TRUE(QFile::copy(launch.home.path() + "/data/QLY/" + name, carried.filePath(name)));
    }

    Launch again;
    QDir().mkpath(again.home.path() + "/data/QLY");
    for (const char *name : {"radon0.12", "radon0.12.repair"})
        ASSERT_TRUE(QFile::copy(carried.filePath(name), again.home.path() + "/data/QLY/" + name));
    again.start();
    ASSERT_TRUE(test::waitUntil([&] { return again.rootAs<AppRoot>() != nullptr; }, 20000));
    AppRoot *root = again.rootAs<AppRoot>();
    ASSERT_TRUE(test::waitUntil([&] { return root->routeStack()->snackbars()->current() != nullptr; }));
    const QString told = root->routeStack()->snackbars()->current()->text();
    EXPECT_TRUE(told.startsWith("The encyclopedia file was damaged and has been restored. Kept: 1 note, 0 bookmarks, "
                                "0 highlights."))
        << told;
    auto db = root->container().read(localDbProvider);
    EXPECT_EQ(test::await(db->rawQuery("SELECT text FROM xenon_note")).value(0).value("text").toString(),
              "Steep it longer");
    EXPECT_EQ(test::await(db->rawQuery("PRAGMA integrity_check")).value(0).value("integrity_check").toString(), "ok");
}

TEST(Startup, AProgrammingErrorIsOnlyLoggedAndTheSplashStays)
{
    test::LogCapture log;
    AppView view; // a host that forgot to register its plug-ins
    view.setAssetDirectory(test::buildAssetDirectory());
    AppOptions options;
    options.splashDelay = 0ms;
    options.overrides.push_back(test::closedServices());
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
    ASSERT_TRUE(test::waitUntil([&] { return root->routeStack()->snackbars()->current() != nullptr; }));

    auto *page = new QWidget;
    auto *field = new QLineEdit(page);
    field->move(200, 200);
    root->routeStack()->pushPage(page);
    launch.view.activateWindow();
    field->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return field->hasFocus(); }));
    QTest::mouseClick(root->routeStack()->top()->host(), Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_FALSE(field->hasFocus());
}

TEST(Breakpoints, WidthsFallIntoTheNamedRangesAndTheWidthTests)
{
    const std::pair<int, std::optional<QString>> cases[] = {
        {0, "MOBILE"},        {500, "MOBILE"},   {501, "TABLET"},      {900, "TABLET"},
        {901, "DESKTOP"},     {1200, "DESKTOP"}, {1201, std::nullopt}, {1500, std::nullopt},
        {1920, std::nullopt}, {1921, "4K"},      {5000, "4K"},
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

// The theme chosen on the Settings panel shows at once, without a restart: the workspace is made
// again in the new colours with the same tabs and panel, the pages turn dark, and the navigator's
// pictures get their dark frame; back to light, everything is light again.
TEST(Startup, TheThemeChosenInTheSettingsShowsAtOnce)
{
    Launch launch;
    launch.view.resize(1280, 800);
    launch.start();
    ASSERT_TRUE(test::waitUntil([&] { return launch.rootAs<AppRoot>() != nullptr; }, 20000));
    AppRoot *root = launch.rootAs<AppRoot>();
    // The first start shows the manual: closed first.
    if (test::waitUntil([&] { return root->routeStack()->routeNames().contains("userManual"); }, 3000)) {
        root->routeStack()->maybePop();
        test::finishAnimations(root);
    }
    auto home = root->container().read(homeControllerProvider);
    home->openTopic(30279);
    home->onDestinationSelected(6);
    test::finishAnimations(root);
    auto themeBox = [&]() -> QComboBox * {
        for (QComboBox *box : root->findChildren<QComboBox *>())
            if (box->accessibleName() == "Theme" && box->isVisible())
                return box;
        return nullptr;
    };
    ASSERT_TRUE(test::waitUntil([&] { return themeBox() != nullptr; }));
    ASSERT_FALSE(AppTheme::isDark());
    QPointer<QComboBox> before = themeBox();
    before->setFocus();
    // System, Light, Dark: two steps down with the keyboard.
    QTest::keyClick(before, Qt::Key_Down);
    QTest::keyClick(before, Qt::Key_Down);
    ASSERT_TRUE(test::waitUntil([&] { return AppTheme::isDark() && !before; }));
    test::finishAnimations(root);
    QComboBox *after = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (after = themeBox()) != nullptr; })) << "the Settings panel shows again";
    EXPECT_EQ(after->currentText(), "Dark");
    EXPECT_EQ(home->state().navigationRailIndex, 6);
    EXPECT_LT(root->grab().toImage().pixelColor(root->width() - 3, root->height() - 3).lightness(), 80)
        << "a dark window";

    // The topic's tab is still open, and its page is dark.
    DesktopHtmlView *page = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            for (TopicView *view : root->findChildren<TopicView *>())
                if (view->controller().topicId() == 30279 && view->htmlView() && view->htmlView()->page() &&
                    !view->htmlView()->page()->renderedHtml().isEmpty())
                    page = view->htmlView()->page();
            return page != nullptr;
        },
        10000));
    EXPECT_EQ(page->browser()->palette().color(QPalette::Base), AppTheme::darkScheme().surface);
    // The navigator's pictures are drawn in the dark theme's colours, no light box.
    home->tabController()->animateTo(0);
    test::finishAnimations(root);
    test::settle(10);
    int shown = 0;
    for (NavigatorImagePage *picture : root->findChildren<NavigatorImagePage *>())
        if (picture->isVisible()) {
            ++shown;
            EXPECT_LT(picture->grab().toImage().pixelColor(4, picture->height() / 2).lightness(), 80);
        }
    EXPECT_GE(shown, 1);
    home->onDestinationSelected(0);
    test::finishAnimations(root);
    test::settle(10);
    EXPECT_TRUE(launch.view.grab().save(test::screenshotPath("dark_theme_at_once.png")));
    home->onDestinationSelected(6);
    test::finishAnimations(root);

    // And back to light.
    ASSERT_TRUE(test::waitUntil([&] { return (after = themeBox()) != nullptr; }));
    QPointer<QComboBox> dark = after;
    home->tabController()->animateTo(0);
    test::finishAnimations(root);
    dark->setFocus();
    QTest::keyClick(dark, Qt::Key_Up);
    ASSERT_TRUE(test::waitUntil([&] { return !AppTheme::isDark() && !dark; }));
    test::finishAnimations(root);
    EXPECT_EQ(home->selectedPage(), 0) << "the page that was selected stays selected";
    shown = 0;
    for (NavigatorImagePage *picture : root->findChildren<NavigatorImagePage *>())
        if (picture->isVisible()) {
            ++shown;
            EXPECT_GT(picture->grab().toImage().pixelColor(4, picture->height() / 2).lightness(), 180);
        }
    EXPECT_GE(shown, 1);
    EXPECT_GT(root->grab().toImage().pixelColor(root->width() - 3, root->height() - 3).lightness(), 180)
        << "light again";
}
