// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/shared/services/local_db_p.h"
#include "app/utils/exception.h"
#include "support/fake_plugins.h"
#include "support/test_support.h"

#include <QFile>
#include <QThread>

#include <unistd.h>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace qly;

namespace {

// A small content database made from the shipped schema, as the asset's bytes.
QByteArray contentAsset()
{
    // The static local runs the lambda on the first call only, so the SQL is executed once per
    // test process and later callers share the same bytes. The temporary folder is deleted when
    // the lambda returns; only the returned bytes outlive it.
    static const QByteArray bytes = [] {
        QTemporaryDir dir;
        const QString path = dir.filePath("asset.db");
        sqlite3 *db = nullptr;
        test::checkSqlite(db, sqlite3_open(path.toUtf8().constData(), &db), "open");
        QFile schema(test::sourceDirectory() + "/assets/content_schema.sql");
        schema.open(QIODevice::ReadOnly);
        // The row with id 6 is the one the tests rely on: notes refer to it through data_id 6, and
        // its title "Plant Foods" shows that content really came from the asset.
        const QByteArray sql = schema.readAll() +
                               "INSERT INTO xenon_data VALUES (6, 0, 'Plant Foods', '<p>Plants</p>');"
                               "INSERT INTO xenon_config VALUES ('updatekey', '0');";
        char *error = nullptr;
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK)
            qFatal("fixture: %s", error);
        // The connection is closed before the file is read back, so the bytes are those of a
        // finished database with no writer still attached.
        sqlite3_close(db);
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    return bytes;
}

// Reads the version through a connection of its own, so the tests see what is in the file and not
// what the implementation reports. Opening read-only also means that a missing file is an error
// instead of being created.
int userVersion(const QString &path)
{
    sqlite3 *db = nullptr;
    test::checkSqlite(db, sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), "open");
    sqlite3_stmt *statement = nullptr;
    test::checkSqlite(db, sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr), "prepare");
    test::checkSqlite(db, sqlite3_step(statement), "step");
    // The column value belongs to the current row of the statement, so it is copied out before the
    // statement is finalized.
    const int version = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return version;
}

// One opened content database in a temporary folder.
struct Fixture {
    // An empty base means the fixture's own temporary folder. The database object is only
    // constructed here; nothing is opened until the test awaits init(), which lets a test change
    // assetAvailable or prepare files first.
    explicit Fixture(int build = 12, QString base = {})
    {
        baseFolder = base.isEmpty() ? home.path() : base;
        db = make(build);
    }

    // Builds another instance over the same folder, which is how the tests play a restart or an
    // update. The callbacks capture this and read the members when they are called, so the fixture
    // must stay in place and outlive each instance made from it.
    std::shared_ptr<LocalDbSqliteImpl> make(int build)
    {
        LocalDbSqliteImpl::Options options;
        options.baseFolder = [this] { return baseFolder; };
        // A coroutine lambda reads its captures from the closure, not from the coroutine frame, so
        // the stored callback has to live until its task has finished.
        options.buildNumber = [build]() -> QCoro::Task<int> { co_return build; };
        options.loadAsset = [this]() -> QCoro::Task<QByteArray> {
            // Counted before the availability check, so a failed attempt counts as a load too.
            ++assetLoads;
            if (!assetAvailable)
                throw AppException("Unable to load asset: assets/radon0.12");
            co_return contentAsset();
        };
        return std::make_shared<LocalDbSqliteImpl>(std::move(options));
    }

    QString path() const { return baseFolder + "/QLY/radon0.12"; }

    QTemporaryDir home;
    QString baseFolder;
    int assetLoads = 0;
    bool assetAvailable = true;
    // Declared last and therefore destroyed first: this reference is dropped while the folder and
    // the members used by the callbacks still exist.
    std::shared_ptr<LocalDbSqliteImpl> db;
};

} // namespace

TEST(LocalDb, FirstStartCopiesTheAssetAndLaterStartsOpenTheSameFile)
{
    test::LogCapture log(0);
    Fixture f;
    test::await(f.db->init());
    EXPECT_TRUE(log.contains("---Creating new db from asset---"));
    ASSERT_TRUE(QFile::exists(f.path()));
    EXPECT_EQ(f.db->path(), f.path());
    // The build number is stored in the file as SQLite's user_version, which is how a later start
    // can tell that the file comes from another build.
    EXPECT_EQ(userVersion(f.path()), 12);
    EXPECT_EQ(QDir(f.baseFolder + "/QLY").entryList(QDir::Files), QStringList{"radon0.12"}) << "no temporary file left";
    // This user row tells an opened file from a newly copied one: a second copy of the asset would
    // lose it.
    test::await(f.db->insert(LocalDbTableNames::note,
                             {{"text", "Drink more water"}, {"date", 1700000000000LL}, {"data_id", 6}}));
    // Drops the only reference, so the first instance is gone before the second one opens the same
    // file.
    f.db.reset();

    // An update of the application: a higher build number, the same file and content.
    log.lines.clear();
    // With build 13 over a file marked 12, the version must move to 13 while the load count stays
    // at 1 and the note survives.
    auto again = f.make(13);
    test::await(again->init());
    EXPECT_TRUE(log.contains("---Opening existing db---"));
    EXPECT_EQ(f.assetLoads, 1) << "the asset is read only on the first start";
    EXPECT_EQ(userVersion(f.path()), 13);
    const auto notes = test::await(again->rawQuery("SELECT text FROM xenon_note"));
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0]["text"].toString(), "Drink more water");
}

TEST(LocalDb, AMissingAssetLeavesNoFileSoTheNextStartTriesAgain)
{
    Fixture f(12);
    f.assetAvailable = false;
    EXPECT_EQ(test::failureMessage(f.db->init()), "Unable to load asset: assets/radon0.12");
    EXPECT_FALSE(QFile::exists(f.path()));
    // The listing is empty both when the folder has no files and when it does not exist, so either
    // outcome is accepted; what matters is that no partial copy is left.
    EXPECT_TRUE(QDir(f.baseFolder + "/QLY").entryList(QDir::Files).isEmpty());

    f.assetAvailable = true;
    // A new instance over the same folder stands for the next start. It can succeed only if the
    // failed attempt left nothing that would be taken for an existing database.
    auto retry = f.make(12);
    test::await(retry->init());
    EXPECT_EQ(test::await(retry->rawQuery("SELECT title FROM xenon_data WHERE id = ?", {6}))[0]["title"], "Plant Foods");
}

TEST(LocalDb, FilesThatAreNotContentDatabasesFailClearlyAndStayUntouched)
{
    struct Case {
        const char *name;
        QByteArray content;
        QString expectedStart;
    };
    // The garbage is 36 bytes repeated 50 times, 1800 in all, so it is longer than SQLite's
    // 100-byte header and fails as a file of another format. The empty content in the second case
    // is only a marker for the branch below, not a file of zero length.
    const Case cases[] = {
        {"garbage", QByteArray("this is no database, just some text\n").repeated(50), "Open failed: "},
        {"empty tables", QByteArray(), "No such table: "},
    };
    for (const Case &c : cases) {
        Fixture f;
        // init() has not run yet, so the folder must be made here before a file can be placed in
        // it.
        QDir().mkpath(f.baseFolder + "/QLY");
        if (c.content.isEmpty()) { // a valid SQLite file without the content tables
            sqlite3 *db = nullptr;
            test::checkSqlite(db, sqlite3_open(f.path().toUtf8().constData(), &db), "open");
            test::checkSqlite(db, sqlite3_exec(db, "CREATE TABLE other (x)", nullptr, nullptr, nullptr), "create");
            sqlite3_close(db);
        } else {
            QFile file(f.path());
            file.open(QIODevice::WriteOnly);
            file.write(c.content);
        }
        QFile before(f.path());
        before.open(QIODevice::ReadOnly);
        // The snapshot is taken before init() so that any write made during the failed start shows
        // up in the comparison afterwards.
        const QByteArray original = before.readAll();
        const QString message = test::failureMessage(f.db->init());
        EXPECT_TRUE(message.startsWith(c.expectedStart)) << c.name << ": " << message;
        QFile after(f.path());
        after.open(QIODevice::ReadOnly);
        EXPECT_EQ(after.readAll(), original) << c.name << ": the user's file is kept as it was";
    }

    // A base folder that is a file: the folder cannot be made.
    QTemporaryDir home;
    // A regular file takes the place of the base folder, so no directory can be created below it.
    QFile blocker(home.filePath("blocked"));
    blocker.open(QIODevice::WriteOnly);
    blocker.close();
    Fixture blocked(12, home.filePath("blocked"));
    EXPECT_TRUE(test::failureMessage(blocked.db->init()).contains("could not be created"));
}

TEST(LocalDb, DatabaseFailuresAreMappedToMessagesForTheUser)
{
    Fixture f;
    test::await(f.db->init());
    // The id is given explicitly so that the second case below, which inserts id 1 again, runs
    // into the primary key.
    test::await(f.db->rawQuery("INSERT INTO xenon_note (id, text, date, data_id) VALUES (1, 'a', 0, 6)"));
    struct Case {
        QString sql;
        QString expected;
    };
    // Each statement provokes one kind of SQLite failure. The abs() case overflows: the largest
    // 64-bit integer is 9223372036854775807, so the smallest one has no positive counterpart. That
    // error fits none of the specific messages and must come out as the general one.
    const Case cases[] = {
        {"SELECT * FROM xenon_missing", "No such table"},
        {"INSERT INTO xenon_note (id, text, date, data_id) VALUES (1, 'b', 0, 6)", "Data already exists"},
        {"INSERT INTO xenon_note (date, data_id) VALUES (0, 6)", "Not null constraint"},
        {"SELEC id FROM xenon_note", "Syntax error"},
        {"ALTER TABLE xenon_note ADD COLUMN text TEXT", "Duplicate column"},
        {"SELECT abs(-9223372036854775808)", "Unknown error"},
        {"ATTACH DATABASE '/no/such/folder/other.db' AS other", "Open failed"},
    };
    for (const Case &c : cases) {
        // A new capture for each case keeps the count of two lines below tied to this statement
        // alone.
        test::LogCapture log;
        // The lambda is called at once and its closure lives until the end of the full expression,
        // so the references it captures remain valid while failureMessage runs the task. The
        // wrapper also turns a task with a result into one without.
        EXPECT_EQ(test::failureMessage([&]() -> QCoro::Task<> { co_await f.db->rawQuery(c.sql); }()), c.expected)
            << c.sql;
        // Stops the test when the count differs, because the next lines index both entries.
        ASSERT_EQ(log.lines.size(), 2u) << c.sql;
        EXPECT_EQ(log.lines[0].record.message, "Error in LocalDbSqliteImpl.rawQuery");
        EXPECT_TRUE(log.lines[1].record.message.startsWith("code: ")) << log.lines[1].record.message;
        EXPECT_NE(log.lines[1].record.message, "code: null");
    }

    // Read only: the connection refuses writes.
    test::await(f.db->rawQuery("PRAGMA query_only = 1"));
    // The same kind of row is accepted elsewhere, so the refusal can come only from query_only.
    const QVariantMap note{{"text", "x"}, {"date", 0}, {"data_id", 6}};
    EXPECT_EQ(test::failureMessage([&]() -> QCoro::Task<> { co_await f.db->insert(LocalDbTableNames::note, note); }()),
              "Read only");
    test::await(f.db->rawQuery("PRAGMA query_only = 0"));

    // The remaining failures are built by hand and passed straight to the mapping, since they are
    // hard to provoke with a real file.
    EXPECT_EQ(mapDatabaseFailure(DatabaseException("database_closed", 0, DatabaseException::Kind::closed)),
              "Database is closed");
    EXPECT_EQ(mapDatabaseFailure(DatabaseException("unable to open", 14, DatabaseException::Kind::openFailed)),
              "Open failed");
    EXPECT_EQ(mapDatabaseFailure(DatabaseException("not null constraint failed: x", 19)), "Not null constraint")
        << "the constraint tests ignore letter case";
    // A full disk and a damaged file say so, whatever statement met them.
    EXPECT_EQ(mapDatabaseFailure(DatabaseException("database or disk is full", SQLITE_FULL)), "The disk is full");
    // This is an extended result code: SQLITE_CORRUPT is 11 and the variant adds 3 << 8, giving
    // 779. The short read below is likewise 10 + (2 << 8) = 522. A mapping that compared only with
    // the plain codes 11 and 10 would miss both.
    EXPECT_EQ(mapDatabaseFailure(DatabaseException("database disk image is malformed", SQLITE_CORRUPT_INDEX)),
              damagedDatabaseMessage());
    EXPECT_EQ(mapDatabaseFailure(DatabaseException("disk I/O error", SQLITE_IOERR_SHORT_READ)),
              damagedDatabaseMessage());
}

TEST(LocalDb, PrimitivesBindEveryValueAndReportWhatTheyDid)
{
    Fixture f;
    test::await(f.db->init());
    // Pasted into the SQL text, this would close the literal and drop the table. As a bound value
    // it must come back character for character.
    const QString tricky = "'); DROP TABLE xenon_note; --";
    // The date in milliseconds does not fit in 32 bits, so a narrowing anywhere on the way in or
    // out would change it.
    const qint64 id = test::await(
        f.db->insert(LocalDbTableNames::note, {{"text", tricky}, {"date", 1700000000123LL}, {"data_id", 6}}));
    EXPECT_GT(id, 0);
    struct Note {
        qint64 id;
        QString text;
        qint64 date;
    };
    const auto notes = test::await(f.db->get<Note>(LocalDbTableNames::note, "data_id = ?", {6}, [](const DbRow &row) {
        return Note{row["id"].toLongLong(), row["text"].toString(), row["date"].toLongLong()};
    }));
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0].id, id);
    EXPECT_EQ(notes[0].text, tricky);
    EXPECT_EQ(notes[0].date, 1700000000123LL);

    // remove() reports the number of deleted rows: 0 for an id that does not exist, then 1 for the
    // real one.
    EXPECT_EQ(test::await(f.db->remove(LocalDbTableNames::note, "id = ?", {id + 100})), 0) << "nothing matched";
    EXPECT_EQ(test::await(f.db->remove(LocalDbTableNames::note, "id = ?", {id})), 1);
    EXPECT_EQ(tableName(LocalDbTableNames::annotation), "xenon_annotation");
    EXPECT_EQ(tableName(LocalDbTableNames::bookmark), "xenon_bookmark");

    // A table holds the same values as the rows, row after row in column order.
    const QString sql = "SELECT column1 AS a, column2 AS b, column3 AS c FROM (VALUES (1, 'x', NULL), (2, ?1, 2.5), "
                        "(3, X'00ff', 'é')) ORDER BY a";
    // The same statement is read in both forms. Rows are looked up by column name and the table by
    // column index, so the loop below checks nine cells that cover integer, text, NULL, real and
    // blob values.
    const DbRows rows = test::await(f.db->rawQuery(sql, {tricky}));
    const DbTable table = test::await(f.db->rawTable(sql, {tricky}));
    ASSERT_EQ(table.columns, 3);
    ASSERT_EQ(table.rows(), rows.size());
    for (qsizetype row = 0; row < table.rows(); ++row)
        for (const auto &[column, name] : std::vector<std::pair<int, QString>>{{0, "a"}, {1, "b"}, {2, "c"}})
            EXPECT_EQ(table.at(row, column), rows.at(row).value(name)) << row << " " << name.toStdString();
    // Row 1, column 1 is the place of ?1 in the second VALUES tuple, so this checks that rawTable
    // binds its arguments as well.
    EXPECT_EQ(table.at(1, 1).toString(), tricky);
    EXPECT_TRUE(table.at(0, 2).isNull());
    const DbTable none = test::await(f.db->rawTable("SELECT id, text FROM xenon_note WHERE id < 0"));
    EXPECT_EQ(none.rows(), 0);
    EXPECT_THROW(test::await(f.db->rawTable("SELECT * FROM no_such_table")), AppException);
}

TEST(LocalDb, StatementsIssuedTogetherRunOneAtATimeInOrder)
{
    Fixture f;
    test::await(f.db->init());
    // The tasks are kept without being awaited. QCoro tasks start running when they are called, so
    // all 40 inserts are already issued when the query below is made.
    std::vector<QCoro::Task<qint64>> inserts;
    for (int i = 0; i < 40; ++i)
        inserts.push_back(
            f.db->insert(LocalDbTableNames::note, {{"text", QString::number(i)}, {"date", i}, {"data_id", 6}}));
    // Issued after the inserts and before any of them is awaited: it sees all of them.
    const DbRows rows = test::await(f.db->rawQuery("SELECT text FROM xenon_note ORDER BY id"));
    ASSERT_EQ(rows.size(), 40);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(rows[i]["text"].toString(), QString::number(i));
    // Starting from 0, each id must be greater than the one before, which shows that the inserts
    // ran in the order in which they were issued.
    qint64 previous = 0;
    for (auto &insert : inserts) {
        // The task is moved into await because it is consumed there; each result is collected
        // once, after the query has already seen its row.
        const qint64 id = test::await(std::move(insert));
        EXPECT_GT(id, previous);
        previous = id;
    }
}

TEST(LocalDb, APrimitiveBeforeInitIsAnUnknownError)
{
    test::LogCapture log;
    Fixture f;
    EXPECT_EQ(test::failureMessage([&]() -> QCoro::Task<> { co_await f.db->rawQuery("SELECT 1"); }()), "Unknown error");
    // One line and not two: without a database failure there is no second line with a code, and
    // the message starts with "Unknown error in" instead of "Error in".
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].record.message, "Unknown error in LocalDbSqliteImpl.rawQuery");
}

TEST(LocalDb, ADatabaseThatIsAlreadyCurrentOpensWithoutABytesChange)
{
    Fixture f;
    test::await(f.db->init());
    f.db.reset();
    QFile file(f.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    auto again = f.make(12);
    test::await(again->init());
    // Closed before the file is read again, so that a write made while closing would be noticed
    // too.
    again.reset();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == before) << "the same build writes nothing, so a read-only file would open too";
}

TEST(LocalDb, ReadOnlyFilesAndFoldersAreNamedAsTheCauseWhenAnUpdateCannotBeWritten)
{
    // The superuser passes permission checks, so the read-only cases could not fail as expected.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop the superuser";
    struct Case {
        const char *name;
        bool folderReadOnly;
        int build;
        QString expected; // empty: opens
    };
    const Case cases[] = {
        {"read-only file, current", false, 12, {}},
        {"read-only file, new build", false, 13, "is read-only and cannot be updated"},
        {"read-only folder, new build", true, 13, "the folder"},
    };
    for (const Case &c : cases) {
        Fixture f;
        test::await(f.db->init());
        f.db.reset();
        QFile::setPermissions(f.path(), QFile::ReadOwner);
        if (c.folderReadOnly) {
            // Here the file itself is writable again and only the folder refuses writes, so SQLite
            // cannot create a journal beside the file. The execute bit stays set because without
            // it the file could not be reached at all.
            QFile::setPermissions(f.path(), QFile::ReadOwner | QFile::WriteOwner);
            QFile::setPermissions(f.baseFolder + "/QLY", QFile::ReadOwner | QFile::ExeOwner);
        }
        auto db = f.make(c.build);
        // failureMessage gives "no failure" when the task succeeds, which is what the case with an
        // empty expectation compares with.
        const QString message = test::failureMessage(db->init());
        if (c.expected.isEmpty())
            EXPECT_EQ(message, "no failure") << c.name;
        else
            EXPECT_TRUE(message.contains(c.expected)) << c.name << ": " << message.toStdString();
        // Write permission on the folder is needed again so that the temporary folder can be
        // emptied and removed when the fixture ends.
        QFile::setPermissions(f.baseFolder + "/QLY", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(f.path(), QFile::ReadOwner | QFile::WriteOwner);
    }
}

// Every page is checked on the first start, after a crash and after anything else wrote the
// file; a file closed cleanly and untouched since has only its header and schema checked.
TEST(LocalDb, OnlyAFileChangedSinceItWasClosedCleanlyIsReadWholeAtStart)
{
    Fixture f;
    test::await(f.db->init());
    EXPECT_TRUE(f.db->checkedWhole()) << "first start";
    f.db.reset(); // closed cleanly
    f.db = f.make(12);
    test::await(f.db->init());
    EXPECT_FALSE(f.db->checkedWhole()) << "closed cleanly, nothing changed since";
    test::await(f.db->insert(LocalDbTableNames::note, {{"text", "n"}, {"date", 1}, {"data_id", 100}}));
    f.db.reset();
    f.db = f.make(12);
    test::await(f.db->init());
    EXPECT_FALSE(f.db->checkedWhole()) << "its own writes, then closed cleanly";

    // A crash: the open file is never closed, so the next start reads it whole.
    auto crashed = f.db;
    f.db = f.make(12);
    test::await(f.db->init());
    EXPECT_TRUE(f.db->checkedWhole()) << "not closed cleanly";
    f.db.reset();
    crashed.reset();

    // Damaged by something else after a clean close: found at start, the file kept aside as it
    // is and restored.
    f.db = f.make(12);
    test::await(f.db->init());
    f.db.reset();
    QFile file(f.path());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // With more than 65536 bytes, the damage starts beyond the first 32 KiB, away from the header,
    // and its 16 KiB end before the end of the file. The size therefore stays the same and only
    // the content differs.
    ASSERT_GT(bytes.size(), 64 * 1024);
    bytes.replace(bytes.size() / 2, 16 * 1024, QByteArray(16 * 1024, '\x5a'));
    QThread::msleep(5); // a modification time of its own
    // readAll() left the position at the end, so without the seek the bytes would be appended
    // instead of replacing the old ones.
    file.seek(0);
    file.write(bytes);
    file.close();
    f.db = f.make(12);
    test::await(f.db->init());
    EXPECT_TRUE(f.db->checkedWhole());
    EXPECT_TRUE(f.db->startNotice().startsWith("The encyclopedia file was damaged and has been restored."))
        << f.db->startNotice();
    const QStringList aside = QDir(f.baseFolder + "/QLY").entryList({"radon0.12.damaged-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(f.baseFolder + "/QLY/" + aside.first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The copy kept aside is compared with the damaged bytes, not with the earlier good ones: the
    // restore must leave the evidence exactly as it was found.
    EXPECT_TRUE(kept.readAll() == bytes) << "not a byte of it written";
}
