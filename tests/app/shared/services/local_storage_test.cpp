// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/app.h"
#include "app/app_view.h"
#include "app/shared/services/local_storage.h"
#include "app/shared/services/reader_settings.h"
#include "app/shared/views/route_stack.h"
#include "app/shared/views/snackbar_host.h"
#include "app/utils/exception.h"
#include "app/utils/zone.h"
#include "qt_plugins.h"
#include "support/closed_services.h"
#include "support/fake_plugins.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qly;

namespace {

// Tests stored preferences at three levels: the storage service with its typed keys, the
// preferences plugin under it, and the whole program started on a prepared prefs.ini. Store ties
// one service to one plugin and initialises it, while Start brings up the application and waits
// for its root. Most tests put a file or value in place, act through one of these, then open the
// same file again to see what really reached the disk. A temporary directory for each test, or for
// each case of a table, keeps files left by one from being found by another.
struct Profile final : JsonRecord {
    QString name;
    QJsonObject toJson() const override { return {{"name", name}}; }
    // The empty braces become the int 0, so this picks the two-argument constructor, which ignores
    // that number. A missing or non-text name gives an empty string, not an error.
    static Profile fromJson(const QJsonObject &json) { return Profile{{}, json["name"].toString()}; }
    Profile() = default;
    Profile(int, QString n) : name(std::move(n)) {}
};

struct Store {
    // The lambda hands the service the same plugin object the tests hold, so a value put in
    // through one is seen through the other.
    explicit Store(const QString &file)
        : plugin(std::make_shared<QtPreferencesPlugin>(file)), storage([p = plugin] { return p; })
    {
        // Reads before init() end in std::logic_error, so the helper finishes it here and tests
        // can use the storage at once.
        test::await(storage.init());
    }
    // Must stay declared before storage: members are built in declaration order, and the storage
    // initialiser copies this pointer.
    std::shared_ptr<QtPreferencesPlugin> plugin;
    LocalStoragePrefsImpl storage;
};

// The program started as the host starts it, its preferences in `home`/prefs.ini.
struct Start {
    // Plugins are registered and options filled in before the run is spawned. The run is not
    // awaited; the constructor only waits until the root exists, and started stays false if that
    // never happens. Tests must check it first, because the accessors below use root() without a
    // null check.
    explicit Start(const QString &home)
    {
        auto &registry = *view.registry();
        registry.registerPlugin(PluginRegistry::packageInfo, std::make_shared<test::FixedPackageInfo>("12"));
        registry.registerPlugin(PluginRegistry::directories, std::make_shared<test::TempDirectories>(home));
        registry.registerPlugin(PluginRegistry::preferences, std::make_shared<QtPreferencesPlugin>(home + "/prefs.ini"));
        registry.registerPlugin(PluginRegistry::sqlite, std::make_shared<QtSqlitePlugin>());
        view.setAssetDirectory(test::buildAssetDirectory());
        view.resize(1000, 700);
        view.show();
        options.splashDelay = std::chrono::milliseconds(0);
        options.overrides.push_back(test::closedServices());
        setZoneHandler(App::zoneHandler(&view));
        spawn(App::run(&view, options));
        started = test::waitUntil([&] { return root() != nullptr; });
    }
    // The handler was made with a pointer to the view. This body runs before the members are
    // destroyed, so the handler is gone while the view still exists. It clears whatever handler is
    // set, so two Starts must not overlap.
    ~Start() { setZoneHandler(nullptr); }

    AppRoot *root() const { return qobject_cast<AppRoot *>(view.root()); }
    ReaderSettings &settings() const { return *root()->container().read(readerSettingsProvider); }
    // The text of the snackbar shown now, if any.
    QString snackbar() const
    {
        // No snackbar and one with empty text both come back as an empty string.
        SnackbarView *shown = root()->routeStack()->snackbars()->current();
        return shown ? shown->text() : QString();
    }
    bool manualOpened() const { return root()->routeStack()->routeNames().contains("userManual"); }

    AppView view;
    AppOptions options;
    bool started = false;
};

// A file that can't be opened reads as empty, so comparing the result with non-empty bytes also
// fails when the file is missing.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because the ASSERT macros need it. A failed one leaves only this helper, and the
// calling test goes on.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// When these values are read, full width is on and the manual stays closed. The tests of rejected
// files expect the opposite, which shows that none of this was taken over.
const QByteArray readerValues = "[General]\nsaw_tutorial=true\ntext_size=150\nfull_width=true\n";

} // namespace

TEST(LocalStorage, TheTutorialFlagStartsFalseAndPersistsOnceSet)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("prefs.ini");
    {
        // The inner scope ends this store before the file is opened again below.
        Store store(file);
        EXPECT_FALSE(test::await(store.storage.getBool(LocalStorageKeys::sawTutorial, false)));
        EXPECT_EQ(test::await(store.storage.get(LocalStorageKeys::sawTutorial, false)), QVariant(false));
        EXPECT_TRUE(test::await(store.storage.set(LocalStorageKeys::sawTutorial, true)));
    }
    Store reopened(file);
    // The fallback is false, so true can only be the stored value.
    EXPECT_TRUE(test::await(reopened.storage.getBool(LocalStorageKeys::sawTutorial, false)));
    EXPECT_TRUE(test::await(reopened.storage.remove(LocalStorageKeys::sawTutorial)));
    EXPECT_FALSE(test::await(reopened.storage.get(LocalStorageKeys::sawTutorial)).isValid());
}

TEST(LocalStorage, RecordsAreStoredAsJsonTextAndReadBackOnlyWhenPresent)
{
    QTemporaryDir dir;
    Store store(dir.filePath("prefs.ini"));
    int reads = 0;
    auto reader = [&](const QJsonObject &json) {
        ++reads;
        return Profile::fromJson(json);
    };
    EXPECT_EQ(test::await(store.storage.getRecord<Profile>(LocalStorageKeys::currentUser, reader)), std::nullopt);
    EXPECT_EQ(reads, 0) << "nothing stored: the reader is not called";

    test::await(store.storage.set(LocalStorageKeys::currentUser, Profile(0, "Ada")));
    // Looks past the service at the raw entry: a record is kept as compact JSON text under its
    // key.
    EXPECT_EQ(store.plugin->all().value("current_user").toString(), R"({"name":"Ada"})");
    const auto profile = test::await(store.storage.getRecord<Profile>(LocalStorageKeys::currentUser, reader));
    ASSERT_TRUE(profile.has_value());
    EXPECT_EQ(profile->name, "Ada");
}

TEST(LocalStorage, UnsupportedValuesAndDamagedEntriesFailWithoutCrashing)
{
    QTemporaryDir dir;
    Store store(dir.filePath("prefs.ini"));
    // Caught by hand instead of with EXPECT_THROW, so that the message can be checked too.
    try {
        test::await(store.storage.set(LocalStorageKeys::sawTutorial, QStringLiteral("yes")));
        FAIL() << "a text value is refused";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "Unsupported type");
    }
    EXPECT_FALSE(store.plugin->all().contains("saw_tutorial")) << "nothing was stored";

    // Values of the wrong kind, as another program or an old version might leave them.
    store.plugin->set("saw_tutorial", "maybe");
    // Written through the plugin, since the service would refuse or re-encode such values.
    store.plugin->set("current_user", "{not json");
    // "maybe" is neither true nor false, so the caller's fallback comes back. Both fallbacks are
    // tried, as either one alone could match a fixed answer.
    EXPECT_TRUE(test::await(store.storage.getBool(LocalStorageKeys::sawTutorial, true)));
    EXPECT_FALSE(test::await(store.storage.getBool(LocalStorageKeys::sawTutorial, false)));
    // Unlike a flag, a damaged record has no fallback and throws.
    EXPECT_THROW(test::await(store.storage.getRecord<Profile>(LocalStorageKeys::currentUser, Profile::fromJson)),
                 FormatException);
    // Valid JSON, but an array where an object is needed, which fails in the same way.
    store.plugin->set("current_user", "[1, 2]");
    EXPECT_THROW(test::await(store.storage.getRecord<Profile>(LocalStorageKeys::currentUser, Profile::fromJson)),
                 FormatException);
}

TEST(LocalStorage, UseBeforeInitIsAProgrammingError)
{
    // The factory would supply a working plugin, leaving the skipped init() as the cause of the
    // failure.
    LocalStoragePrefsImpl storage(
        [] { return std::make_shared<QtPreferencesPlugin>(QDir::tempPath() + "/unused.ini"); });
    EXPECT_THROW(test::await(storage.getBool(LocalStorageKeys::sawTutorial, false)), std::logic_error);
}

TEST(LocalStorage, AnUnreadablePreferenceFileIsKeptAsideBeforeAnythingWritesOverIt)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("prefs.ini");
    QByteArray damaged = "[General]\nsaw_tutorial=true\n[unfinished section\n";
    damaged += QByteArray("x=", 2) + QByteArray(2 * 1024 * 1024, 'y') + "\n";
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(damaged);
    }
    // Capturing starts before the store is built, because the warning comes while it opens the
    // file.
    test::LogCapture log;
    Store store(file);
    EXPECT_TRUE(log.contains("could not be read")) << "the reader is told in the log";
    QFile aside(file + ".damaged");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly)) << "the damaged file is kept under a name of its own";
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of text.
    EXPECT_TRUE(aside.readAll() == damaged);
    EXPECT_TRUE(test::await(store.storage.set(LocalStorageKeys::sawTutorial, true))) << "the new file is written";
    // The first store is still alive, so the value must be readable without waiting for its
    // destruction.
    Store reopened(file);
    EXPECT_TRUE(test::await(reopened.storage.getBool(LocalStorageKeys::sawTutorial, false)));

    // A second damaged file does not replace the first one kept.
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("[again\n");
    }
    Store again(file);
    // Only the count is fixed: the first copy and one more whose name begins the same way.
    EXPECT_EQ(QDir(dir.path()).entryList({"prefs.ini.damaged*"}, QDir::Files).size(), 2);
}

TEST(Preferences, AFileTooLargeOrNotPreferenceTextIsKeptAsideAndTheProgramStartsFromTheDefaults)
{
    QByteArray manyKeys = readerValues;
    // Adds short lines such as entry3=21, about 870 KB in all, so this case turns on the number of
    // keys.
    for (int i = 0; i < 50000; ++i)
        manyKeys += "entry" + QByteArray::number(i) + "=" + QByteArray::number(i * 7) + "\n";
    // The note's value alone is one byte over the bound, whatever the other lines add.
    const QByteArray manyBytes = readerValues + "note=" + QByteArray(QtPreferencesPlugin::maximumFileBytes + 1, 'x') +
                                 "\n";
    // Junk QSettings itself reads without complaint, keeping a key or two of it.
    QByteArray junk = readerValues + "a\x01=b\x02\n";
    // A fixed seed gives the same junk on each run, so a failure can be repeated.
    QRandomGenerator random(38);
    for (int i = 0; i < 4096; ++i)
        junk += static_cast<char>(random.bounded(256));
    const QByteArray unfinished = readerValues + "[unfinished section\n";
    const struct {
        const char *name;
        QByteArray bytes;
        QString aside;
    } cases[] = {
        {"50,000 keys", manyKeys, "prefs.ini.too-large"},
        {"over the size bound", manyBytes, "prefs.ini.too-large"},
        {"binary junk", junk, "prefs.ini.damaged"},
        {"an unfinished section", unfinished, "prefs.ini.damaged"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new home for each case; a copy left by an earlier one would upset the exact listing at
        // the end.
        QTemporaryDir home;
        const QString file = home.filePath("prefs.ini");
        writeAll(file, c.bytes);
        {
            test::LogCapture log;
            Start start(home.path());
            ASSERT_TRUE(start.started) << "the program starts";
            EXPECT_EQ(readAll(home.filePath(c.aside)), c.bytes) << "kept whole beside the new file";
            EXPECT_TRUE(log.contains(c.aside)) << "the warning names where it went";
            // Waited for, because started only means that the root exists, and the snackbar may
            // come later.
            ASSERT_TRUE(test::waitUntil([&] { return start.snackbar().contains(c.aside); })) << "the reader is told";
            EXPECT_EQ(start.settings().textSize(), ReaderSettings::normalTextSize) << "the defaults";
            EXPECT_FALSE(start.settings().fullWidth());
            ASSERT_TRUE(test::waitUntil([&] { return start.manualOpened(); })) << "as on a first start";
            start.settings().setTextSize(125);
            // Checked straight after the setter, with no pause for a delayed write. The small size
            // also shows that the old content was not carried over.
            EXPECT_LT(QFileInfo(file).size(), 1024) << "a new small file, written at once";
        }
        // The second start finds the new file: no warning, nothing more kept aside, the value set.
        test::LogCapture log;
        Start again(home.path());
        ASSERT_TRUE(again.started);
        EXPECT_EQ(again.settings().textSize(), 125);
        // Gives a late snackbar or manual time to appear before their absence is checked.
        test::settle(10);
        EXPECT_FALSE(log.contains("preferences")) << "nothing to warn of";
        EXPECT_TRUE(again.snackbar().isEmpty());
        EXPECT_FALSE(again.manualOpened()) << "the manual was shown once";
        EXPECT_EQ(QDir(home.path()).entryList({"prefs.ini.*"}, QDir::Files), QStringList{c.aside});
    }
}

TEST(Preferences, AnOrdinaryFileIsReadAndWhatIsSetComesBackAfterARestart)
{
    QTemporaryDir home;
    const QString file = home.filePath("prefs.ini");
    writeAll(file, readerValues);
    {
        Start start(home.path());
        ASSERT_TRUE(start.started);
        EXPECT_EQ(start.settings().textSize(), 150);
        EXPECT_TRUE(start.settings().fullWidth());
        start.settings().setFullWidth(false);
        start.settings().setTheme("dark");
        test::settle(10);
        EXPECT_FALSE(start.manualOpened());
        EXPECT_TRUE(start.snackbar().isEmpty());
    }
    EXPECT_TRUE(QDir(home.path()).entryList({"prefs.ini.*"}, QDir::Files).isEmpty()) << "nothing kept aside";
    Start again(home.path());
    ASSERT_TRUE(again.started);
    // Never set in the first run, so it also shows that writing other keys keeps this one.
    EXPECT_EQ(again.settings().textSize(), 150);
    EXPECT_FALSE(again.settings().fullWidth());
    EXPECT_EQ(again.settings().theme(), "dark");
}

TEST(Preferences, ReadsComeFromMemoryAndEveryChangeIsWrittenAtOnce)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("prefs.ini");
    QByteArray values = "[General]\n";
    for (int i = 0; i < 5000; ++i) // within the bounds, but far more than the program keeps
        values += "entry" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\n";
    writeAll(file, values);
    QtPreferencesPlugin plugin(file);
    EXPECT_TRUE(plugin.startNotice().isEmpty());
    EXPECT_EQ(plugin.all().size(), 5000);
    EXPECT_EQ(plugin.all().value("entry4999").toString(), "4999");
    // A change reaches the file as soon as it is made.
    ASSERT_TRUE(plugin.set("text_size", "120"));
    EXPECT_EQ(plugin.all().value("text_size").toString(), "120");
    // Reads the file through a separate QSettings, not through the plugin's own values.
    EXPECT_EQ(QSettings(file, QSettings::IniFormat).value("text_size").toString(), "120");
    ASSERT_TRUE(plugin.remove("entry0"));
    EXPECT_FALSE(plugin.all().contains("entry0"));
    EXPECT_FALSE(QSettings(file, QSettings::IniFormat).contains("entry0"));
    EXPECT_EQ(QtPreferencesPlugin(file).all().size(), 5000) << "4,999 entries and the text size";
}

TEST(Preferences, TheDefaultFileIsWhereQSettingsKeepsTheApplicationsSettings)
{
    // These names are global to the process, so they are saved here and put back at the end for
    // the tests that follow.
    const QString organization = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    QCoreApplication::setOrganizationName("Quillory");
    QCoreApplication::setApplicationName("Quillory");
    // EXPECT rather than ASSERT, so a mismatch does not skip restoring the names.
    EXPECT_EQ(QtPreferencesPlugin::defaultFile(), QSettings().fileName());
    QCoreApplication::setOrganizationName(organization);
    QCoreApplication::setApplicationName(application);
}
