/*
 * Tests LocalStoragePrefsImpl over a QtPreferencesPlugin that keeps its entries in an ini file.
 * The Store helper opens both on a given path and awaits init(), so a test can close or repeat it
 * to see what survives in the file. Tests act through the storage and use the plugin beside it to
 * inspect raw entries or plant bad ones.
 */
#include "app/shared/services/local_storage.h"
#include "app/utils/exception.h"
#include "qt_plugins.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qly;

namespace {

struct Profile final : JsonRecord {
    QString name;
    QJsonObject toJson() const override { return {{"name", name}}; }
    // The {} becomes 0 for the constructor's ignored int, which selects the two-argument form.
    // JSON without a text "name" gives an empty name instead of an error.
    static Profile fromJson(const QJsonObject &json) { return Profile{{}, json["name"].toString()}; }
    Profile() = default;
    Profile(int, QString n) : name(std::move(n)) {}
};

struct Store {
    // The lambda holds its own shared_ptr copy, so storage and test work on the same plugin
    // object.
    explicit Store(const QString &file)
        : plugin(std::make_shared<QtPreferencesPlugin>(file)), storage([p = plugin] { return p; })
    {
        // Without this, reads such as getBool throw std::logic_error.
        test::await(storage.init());
    }
    // Must stay declared before storage: members are initialised in declaration order, and
    // storage's lambda copies this pointer.
    std::shared_ptr<QtPreferencesPlugin> plugin;
    LocalStoragePrefsImpl storage;
};

} // namespace

TEST(LocalStorage, TheTutorialFlagStartsFalseAndPersistsOnceSet)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("prefs.ini");
    {
        // This Store ends with the block, so the flag has to outlive the object that set it.
        Store store(file);
        EXPECT_FALSE(test::await(store.storage.getBool(LocalStorageKeys::sawTutorial, false)));
        EXPECT_EQ(test::await(store.storage.get(LocalStorageKeys::sawTutorial, false)), QVariant(false));
        EXPECT_TRUE(test::await(store.storage.set(LocalStorageKeys::sawTutorial, true)));
    }
    Store reopened(file);
    EXPECT_TRUE(test::await(reopened.storage.getBool(LocalStorageKeys::sawTutorial, false)));
    EXPECT_TRUE(test::await(reopened.storage.remove(LocalStorageKeys::sawTutorial)));
    // With no default given, a removed key yields an invalid QVariant, unlike the QVariant(false)
    // above.
    EXPECT_FALSE(test::await(reopened.storage.get(LocalStorageKeys::sawTutorial)).isValid());
}

TEST(LocalStorage, RecordsAreStoredAsJsonTextAndReadBackOnlyWhenPresent)
{
    QTemporaryDir dir;
    Store store(dir.filePath("prefs.ini"));
    int reads = 0;
    // Counts its calls, so a missing record can be told from one that was read and rejected.
    auto reader = [&](const QJsonObject &json) {
        ++reads;
        return Profile::fromJson(json);
    };
    EXPECT_EQ(test::await(store.storage.getRecord<Profile>(LocalStorageKeys::currentUser, reader)), std::nullopt);
    EXPECT_EQ(reads, 0) << "nothing stored: the reader is not called";

    test::await(store.storage.set(LocalStorageKeys::currentUser, Profile(0, "Ada")));
    EXPECT_EQ(store.plugin->all().value("current_user").toString(), R"({"name":"Ada"})");
    const auto profile = test::await(store.storage.getRecord<Profile>(LocalStorageKeys::currentUser, reader));
    ASSERT_TRUE(profile.has_value());
    EXPECT_EQ(profile->name, "Ada");
}

TEST(LocalStorage, UnsupportedValuesAndDamagedEntriesFailWithoutCrashing)
{
    QTemporaryDir dir;
    Store store(dir.filePath("prefs.ini"));
    // A try block instead of EXPECT_THROW, so that the message can be compared too.
    try {
        test::await(store.storage.set(LocalStorageKeys::sawTutorial, QStringLiteral("yes")));
        FAIL() << "a text value is refused";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "Unsupported type");
    }
    EXPECT_FALSE(store.plugin->all().contains("saw_tutorial")) << "nothing was stored";

    // Values of the wrong kind, as another program or an old version might leave them.
    store.plugin->set("saw_tutorial", "maybe");
    store.plugin->set("current_user", "{not json");
    // Asked with both defaults: "maybe" gives true, then false, so the answer is the default and
    // not a conversion of the text.
    EXPECT_TRUE(test::await(store.storage.getBool(LocalStorageKeys::sawTutorial, true)));
    EXPECT_FALSE(test::await(store.storage.getBool(LocalStorageKeys::sawTutorial, false)));
    EXPECT_THROW(test::await(store.storage.getRecord<Profile>(LocalStorageKeys::currentUser, Profile::fromJson)),
                 FormatException);
    // Valid JSON this time, but an array where a record needs an object; it fails the same way.
    store.plugin->set("current_user", "[1, 2]");
    EXPECT_THROW(test::await(store.storage.getRecord<Profile>(LocalStorageKeys::currentUser, Profile::fromJson)),
                 FormatException);
}

TEST(LocalStorage, UseBeforeInitIsAProgrammingError)
{
    LocalStoragePrefsImpl storage([] { return std::make_shared<QtPreferencesPlugin>(QDir::tempPath() + "/unused.ini"); });
    EXPECT_THROW(test::await(storage.getBool(LocalStorageKeys::sawTutorial, false)), std::logic_error);
}

TEST(LocalStorage, AnUnreadablePreferenceFileIsKeptAsideBeforeAnythingWritesOverIt)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("prefs.ini");
    QByteArray damaged = "[General]\nsaw_tutorial=true\n[unfinished section\n";
    damaged += QByteArray("x=", 2) + QByteArray(2 * 1024 * 1024, 'y') + "\n";
    {
        // The block closes the file, so its bytes are written out before a Store opens it.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(damaged);
    }
    // Must exist before the Store, whose constructor already opens the file.
    test::LogCapture log;
    Store store(file);
    EXPECT_TRUE(log.contains("could not be read")) << "the reader is told in the log";
    QFile aside(file + ".damaged");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly)) << "the damaged file is kept under a name of its own";
    // Comparing inside EXPECT_TRUE keeps a failure from printing over 2 MB of bytes.
    EXPECT_TRUE(aside.readAll() == damaged);
    EXPECT_TRUE(test::await(store.storage.set(LocalStorageKeys::sawTutorial, true))) << "the new file is written";
    Store reopened(file);
    EXPECT_TRUE(test::await(reopened.storage.getBool(LocalStorageKeys::sawTutorial, false)));

    // A second damaged file does not replace the first one kept.
    {
        QFile out(file);
        // WriteOnly truncates, so the good file just written is replaced by a damaged one.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("[again\n");
    }
    Store again(file);
    EXPECT_EQ(QDir(dir.path()).entryList({"prefs.ini.damaged*"}, QDir::Files).size(), 2);
}
