// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

// A damaged, empty or cut-short content database is restored from the shipped content with the
// reader's own rows carried over; a full disk is named as such. Real files throughout: the
// shipped database, damaged as a failing disk damages it, and a small file system when the
// disk must be full.

#include "app/shared/services/database_repair.h"
#include "app/shared/services/local_db_p.h"
#include "app/utils/exception.h"
#include "support/content_fixture.h"
#include "support/small_disk.h"
#include "support/test_support.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

using namespace qly;

namespace {

QString shippedAsset()
{
    return test::buildAssetDirectory() + "/radon0.12";
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The rows of a statement on a file, read without the program's own layer.
DbRows rawRows(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    test::checkSqlite(db, sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), "open");
    sqlite3_stmt *statement = nullptr;
    test::checkSqlite(db, sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), sql);
    DbRows rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        DbRow row;
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            const char *name = sqlite3_column_name(statement, c);
            switch (sqlite3_column_type(statement, c)) {
            case SQLITE_INTEGER:
                row.insert(name, QVariant::fromValue<qint64>(sqlite3_column_int64(statement, c)));
                break;
            case SQLITE_NULL:
                row.insert(name, QVariant());
                break;
            default:
                row.insert(name, QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, c))));
            }
        }
        rows << row;
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

void rawExec(const QString &path, const QString &sql)
{
    sqlite3 *db = nullptr;
    test::checkSqlite(db, sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), "open");
    test::checkSqlite(db, sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), "exec");
    sqlite3_close(db);
}

// Overwrites the 8-byte header of page `page` (from 1) of the file, as a failing disk does.
void damagePage(const QString &path, qint64 page, bool keepModificationTime = false)
{
    const int pageSize = rawRows(path, "PRAGMA page_size").value(0).value("page_size").toInt();
    QFile file(path);
    const QDateTime modified = QFileInfo(path).lastModified();
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek((page - 1) * pageSize);
    file.write(QByteArray(8, '\x55'));
    file.close();
    if (keepModificationTime) {
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
}

// A leaf page of `table`, and how many rows it holds.
std::pair<qint64, int> leafPageOf(const QString &path, const QString &table, int which)
{
    const DbRows pages = rawRows(path,
                                 QStringLiteral("SELECT pageno, ncell FROM dbstat WHERE name = '%1' AND pagetype = "
                                                "'leaf' ORDER BY pageno")
                                     .arg(table)
                                     .toUtf8()
                                     .constData());
    const DbRow row = pages.value(std::min<qsizetype>(which, pages.size() - 1));
    return {row.value("pageno").toLongLong(), row.value("ncell").toInt()};
}

const char *const readerTables[] = {"xenon_note", "xenon_bookmark", "xenon_annotation"};

// A reader's copy of the shipped content with notes, bookmarks and highlights of their own, then
// closed cleanly.
struct ReaderCopy {
    explicit ReaderCopy(int notes = 12, int bookmarks = 3, int highlights = 5)
    {
        auto db = test::openContentDatabase(shippedAsset(), home.path());
        for (int i = 0; i < notes; ++i)
            test::await(db->insert(
                LocalDbTableNames::note,
                {{"text", QString("Note %1 on ginger").arg(i)}, {"date", 1700000000000LL + i}, {"data_id", 100 + i}}));
        for (int i = 0; i < bookmarks; ++i)
            test::await(db->rawQuery("INSERT INTO xenon_bookmark (data_id, created) VALUES (?, '2026-05-0' || ?)",
                                     {200 + i, i + 1}));
        for (int i = 0; i < highlights; ++i)
            test::await(db->insert(LocalDbTableNames::annotation, {{"id", QVariant()},
                                                                   {"text", QString("pyruvic %1").arg(i)},
                                                                   {"type", "highlight"},
                                                                   {"data_id", 300 + i},
                                                                   {"created", 1700000000000LL}}));
        shippedKey = test::await(db->rawQuery("SELECT val FROM xenon_config WHERE key = 'updatekey'"))
                         .value(0)
                         .value("val")
                         .toString();
        test::await(db->rawQuery("UPDATE xenon_config SET val = 'after-three-updates' WHERE key = 'updatekey'"));
        db.reset();
        rows = readerRows(path());
    }

    QString folder() const { return home.path() + "/QLY"; }
    QString path() const { return folder() + "/radon0.12"; }

    static std::map<QString, DbRows> readerRows(const QString &file)
    {
        std::map<QString, DbRows> rows;
        for (const char *table : readerTables)
            rows[table] = rawRows(file, QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table).toUtf8().constData());
        return rows;
    }

    // Every file beside the database, but the database and its clean-close fingerprint.
    QStringList leftovers() const
    {
        QStringList files = QDir(folder()).entryList(QDir::Files | QDir::Hidden);
        files.removeAll("radon0.12");
        files.removeAll("radon0.12.closed");
        return files;
    }

    QStringList keptAside() const { return QDir(folder()).entryList({"radon0.12.damaged-*"}, QDir::Files); }

    std::shared_ptr<LocalDbSqliteImpl> open() const { return test::openContentDatabase(shippedAsset(), home.path()); }

    QTemporaryDir home;
    QString shippedKey;
    std::map<QString, DbRows> rows;
};

QString integrity(const std::shared_ptr<LocalDbSqliteImpl> &db)
{
    return test::await(db->rawQuery("PRAGMA integrity_check")).value(0).value("integrity_check").toString();
}

qint64 topicTextBytes(const std::shared_ptr<LocalDbSqliteImpl> &db)
{
    return test::await(db->rawQuery("SELECT sum(length(body)) AS bytes FROM xenon_data"))
        .value(0)
        .value("bytes")
        .toLongLong();
}

} // namespace

// One damaged page of content: found by the whole check at start (the file changed since it was
// closed), or only by the statement that reads it (the file looks as it did at its clean close,
// so the start checks only its header). Either way the next start restores the shipped content
// and carries every row of the reader's over, and the reader is told.
TEST(DatabaseRepair, ADamagedContentPageIsRestoredWithEveryReaderRowKept)
{
    qint64 shippedBytes = 0;
    {
        QTemporaryDir dir;
        shippedBytes = topicTextBytes(test::openContentDatabase(shippedAsset(), dir.path()));
    }
    for (const bool foundAtStart : {true, false}) {
        SCOPED_TRACE(foundAtStart ? "found at start" : "found by a statement");
        ReaderCopy reader;
        damagePage(reader.path(), leafPageOf(reader.path(), "xenon_data", 40).first, !foundAtStart);
        const QByteArray damaged = bytesOf(reader.path());
        if (!foundAtStart) {
            LocalDbSqliteImpl::Options options;
            options.baseFolder = [&] { return reader.home.path(); };
            options.buildNumber = &test::buildTwelve;
            options.loadAsset = [] { return test::readAsset(shippedAsset()); };
            QStringList told;
            options.damageFound = [&](const QString &message) { told << message; };
            auto db = std::make_shared<LocalDbSqliteImpl>(std::move(options));
            test::await(db->init());
            EXPECT_FALSE(db->checkedWhole());
            EXPECT_TRUE(db->startNotice().isEmpty());
            test::LogCapture log;
            EXPECT_EQ(test::failureMessage([&]() -> QCoro::Task<> {
                          co_await db->rawQuery("SELECT sum(length(body)) FROM xenon_data");
                      }()),
                      damagedDatabaseMessage());
            EXPECT_EQ(test::failureMessage([&]() -> QCoro::Task<> {
                          co_await db->rawQuery("SELECT max(length(body)) FROM xenon_data");
                      }()),
                      damagedDatabaseMessage());
            EXPECT_EQ(told, QStringList{damagedDatabaseMessage()}) << "the reader is told once";
            EXPECT_EQ(bytesOf(reader.path()), damaged) << "nothing is written to the damaged file";
        }
        auto db = reader.open();
        EXPECT_TRUE(db->checkedWhole());
        EXPECT_TRUE(db->startNotice().startsWith(
            "The encyclopedia file was damaged and has been restored. Kept: 12 notes, 3 bookmarks, 5 highlights."))
            << db->startNotice();
        EXPECT_FALSE(db->startNotice().contains("could not be read")) << db->startNotice();
        EXPECT_TRUE(db->startNotice().contains("Your highlights are kept but no longer drawn on the restored pages."))
            << "without a way to put marks back, only their rows are kept";
        EXPECT_EQ(integrity(db), "ok");
        EXPECT_EQ(topicTextBytes(db), shippedBytes) << "the shipped content, whole";
        EXPECT_EQ(
            test::await(db->rawQuery("SELECT val FROM xenon_config WHERE key = 'updatekey'")).value(0).value("val"),
            reader.shippedKey)
            << "the content is the shipped one again, so are the updates it holds";
        db.reset();
        EXPECT_EQ(ReaderCopy::readerRows(reader.path()), reader.rows);
        ASSERT_EQ(reader.keptAside().size(), 1) << reader.leftovers().join(", ").toStdString();
        EXPECT_EQ(bytesOf(reader.folder() + "/" + reader.keptAside().first()), damaged) << "kept aside as it was";
        EXPECT_EQ(reader.leftovers(), reader.keptAside()) << "nothing else left beside it";
        EXPECT_TRUE(reader.open()->startNotice().isEmpty()) << "told once";
    }
}

// The reader's own table damaged: one page of notes is lost, every other note is kept whole,
// with the column a newer program added to the table, and the reader is told how many were lost.
TEST(DatabaseRepair, ADamagedPageOfNotesLosesOnlyTheNotesOnIt)
{
    ReaderCopy reader(400, 2, 0);
    rawExec(reader.path(),
            "ALTER TABLE xenon_note ADD COLUMN colour TEXT; UPDATE xenon_note SET colour = 'Topic ' || data_id, "
            "text = text || ' ' || printf('%.200c', 'x')");
    const std::map<QString, DbRows> before = ReaderCopy::readerRows(reader.path());
    const auto [page, onPage] = leafPageOf(reader.path(), "xenon_note", 3);
    ASSERT_GT(onPage, 1);
    ASSERT_LT(onPage, 100);
    damagePage(reader.path(), page);

    auto db = reader.open();
    const QString notice = db->startNotice();
    EXPECT_TRUE(notice.contains(QString("Kept: %1 notes, 2 bookmarks, 0 highlights.").arg(400 - onPage))) << notice;
    EXPECT_TRUE(notice.contains(QString(" %1 notes could not be read.").arg(onPage))) << notice;
    EXPECT_EQ(integrity(db), "ok");
    db.reset();
    const DbRows kept = rawRows(reader.path(), "SELECT * FROM xenon_note ORDER BY id");
    ASSERT_EQ(kept.size(), 400 - onPage);
    QMap<qint64, DbRow> original;
    for (const DbRow &row : before.at("xenon_note"))
        original.insert(row.value("id").toLongLong(), row);
    for (const DbRow &row : kept)
        EXPECT_EQ(row, original.value(row.value("id").toLongLong())) << "every column, the added one too";
    EXPECT_EQ(ReaderCopy::readerRows(reader.path()).at("xenon_bookmark"), before.at("xenon_bookmark"));
}

// An empty file (a copy a crash or a full disk cut short) and one cut short later are restored as
// a damaged one is.
TEST(DatabaseRepair, AnEmptyOrCutShortFileIsRestoredFromTheShippedContent)
{
    struct Case {
        const char *name;
        double keep; // the share of the file kept
        const char *told;
    };
    const Case cases[] = {
        {"empty", 0.0, "The encyclopedia file was empty and has been restored from the shipped content."},
        {"cut short", 0.6, "The encyclopedia file was damaged and has been restored."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReaderCopy reader;
        ASSERT_TRUE(QFile::resize(reader.path(), qint64(double(QFileInfo(reader.path()).size()) * c.keep)));
        auto db = reader.open();
        EXPECT_TRUE(db->startNotice().startsWith(c.told)) << db->startNotice();
        EXPECT_EQ(integrity(db), "ok");
        EXPECT_GT(test::await(db->rawQuery("SELECT count(*) AS n FROM xenon_data")).value(0).value("n").toInt(), 1000);
        test::await(db->insert(LocalDbTableNames::note, {{"text", "after"}, {"date", 1}, {"data_id", 6}}));
    }
}

// Cut short underneath the open program (another program, a failing disk): the statements that
// read past its end fail with the damage named, the program goes on, and the next start restores.
TEST(DatabaseRepair, AFileCutShortUnderneathGivesAnErrorNeverACrash)
{
    ReaderCopy reader;
    auto db = reader.open();
    EXPECT_GT(topicTextBytes(db), 0);
    ASSERT_EQ(::truncate(QFile::encodeName(reader.path()).constData(), QFileInfo(reader.path()).size() / 3), 0);
    {
        test::LogCapture log;
        EXPECT_EQ(test::failureMessage(
                      [&]() -> QCoro::Task<> { co_await db->rawQuery("SELECT sum(length(body)) FROM xenon_data"); }()),
                  damagedDatabaseMessage());
    }
    EXPECT_EQ(test::await(db->rawQuery("SELECT 1 AS one")).value(0).value("one").toInt(), 1) << "still answering";
    db.reset();
    EXPECT_FALSE(QFile::exists(reader.path() + ".closed")) << "not closed as sound";

    db = reader.open();
    EXPECT_TRUE(db->startNotice().startsWith("The encyclopedia file was damaged and has been restored."))
        << db->startNotice();
    EXPECT_EQ(integrity(db), "ok");

    // Cut short while a statement reads it, in the middle of its transaction.
    db.reset();
    ReaderCopy during;
    db = during.open();
    const QString path = during.path();
    const qint64 size = QFileInfo(path).size();
    QTimer::singleShot(100, [path, size] { ::truncate(QFile::encodeName(path).constData(), size / 3); });
    test::LogCapture log;
    const QString message = test::failureMessage([&]() -> QCoro::Task<> {
        co_await db->rawQuery(
            "WITH RECURSIVE round(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM round WHERE n < 2000) "
            "SELECT sum((SELECT sum(length(body)) FROM xenon_data WHERE id % 7 = round.n % 7)) FROM round");
    }());
    // What it had read already may answer it (its pages in the cache), or it meets the cut.
    EXPECT_TRUE(message == "no failure" || message == damagedDatabaseMessage()) << message.toStdString();
    EXPECT_LT(QFileInfo(path).size(), size) << "cut while it read";
    EXPECT_EQ(test::failureMessage(
                  [&]() -> QCoro::Task<> { co_await db->rawQuery("SELECT sum(length(body)) FROM xenon_data"); }()),
              damagedDatabaseMessage())
        << "the next statement meets the cut";
}

// A child process restores the damaged file and is killed at a random moment, twenty times: every
// start after the kill ends with a sound file holding all of the reader's rows.
TEST(DatabaseRepair, AKillAtAnyMomentOfARestoreLeavesASoundFileWithTheReadersRows)
{
    ReaderCopy reader;
    damagePage(reader.path(), leafPageOf(reader.path(), "xenon_data", 40).first);
    const QByteArray damaged = bytesOf(reader.path());

    // Kills the child `killAfterUs` microseconds after it begins to open the file (never, when
    // negative: it is left to end the restore); how long the opening took, in microseconds.
    auto runChild = [&](const QString &home, qint64 killAfterUs) {
        QProcess child;
        child.start(QStringLiteral(QLY_DURABILITY_CHILD), {shippedAsset(), home, "open", "0"});
        EXPECT_TRUE(child.waitForStarted());
        QByteArray out;
        EXPECT_TRUE(test::waitUntil([&] { return (out += child.readAllStandardOutput()).contains("opening"); }, 30000));
        QElapsedTimer clock;
        clock.start();
        if (killAfterUs >= 0) {
            while (clock.nsecsElapsed() / 1000 < killAfterUs)
                QThread::usleep(50);
        } else {
            EXPECT_TRUE(test::waitUntil([&] { return (out += child.readAllStandardOutput()).contains("stored"); }, 30000))
                << child.readAllStandardError().toStdString();
        }
        const qint64 took = clock.nsecsElapsed() / 1000;
        child.kill();
        child.waitForFinished();
        return took;
    };
    auto freshHome = [&](QTemporaryDir &home) {
        QDir().mkpath(home.path() + "/QLY");
        QFile file(home.path() + "/QLY/radon0.12");
        file.open(QIODevice::WriteOnly);
        file.write(damaged);
    };
    // How long a whole restore takes here.
    qint64 whole = 0;
    {
        QTemporaryDir home;
        freshHome(home);
        whole = runChild(home.path(), -1);
    }
    int cutMidway = 0;
    for (int cycle = 0; cycle < 20; ++cycle) {
        SCOPED_TRACE(cycle);
        QTemporaryDir home;
        freshHome(home);
        const qint64 at = QRandomGenerator::global()->bounded(whole + 1);
        runChild(home.path(), at);
        // Cut in the middle: the restore had begun (a file of its own beside the damaged one) and
        // not ended (the live file still the damaged one, or missing).
        const QStringList midway =
            QDir(home.path() + "/QLY").entryList({"radon0.12.*", ".radon0.12.*.tmp"}, QDir::Files | QDir::Hidden);
        if (!midway.isEmpty() &&
            (!QFileInfo::exists(home.path() + "/QLY/radon0.12") || bytesOf(home.path() + "/QLY/radon0.12") == damaged))
            ++cutMidway;
        auto db = test::openContentDatabase(shippedAsset(), home.path());
        EXPECT_EQ(integrity(db), "ok") << "killed after " << at << " us";
        db.reset();
        EXPECT_EQ(ReaderCopy::readerRows(home.path() + "/QLY/radon0.12"), reader.rows)
            << "killed after " << at << " us";
        const QStringList aside = QDir(home.path() + "/QLY").entryList({"radon0.12.damaged-*"}, QDir::Files);
        ASSERT_FALSE(aside.isEmpty());
        EXPECT_EQ(bytesOf(home.path() + "/QLY/" + aside.first()), damaged);
        EXPECT_TRUE(QDir(home.path() + "/QLY")
                        .entryList({"*.restor*", ".*.tmp", "*.repair"}, QDir::Files | QDir::Hidden)
                        .isEmpty());
    }
    RecordProperty("cut_midway", cutMidway);
    std::printf("%d of 20 kills fell inside a restore (a whole one took %lld us)\n", cutMidway,
                static_cast<long long>(whole));
}

namespace {

// A small content database (the shipped schema, one topic) as the asset's bytes.
QByteArray smallAsset()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("small.db");
    QFile schema(test::sourceDirectory() + "/assets/content_schema.sql");
    schema.open(QIODevice::ReadOnly);
    QFile(path).open(QIODevice::WriteOnly);
    rawExec(path, QString::fromUtf8(schema.readAll()) +
                      "INSERT INTO xenon_data VALUES (6, 0, 'Plant Foods', '<p>Plants</p>');"
                      "INSERT INTO xenon_config VALUES ('updatekey', '0');");
    return bytesOf(path);
}

std::shared_ptr<LocalDbSqliteImpl> makeDb(const QString &home, QByteArray asset)
{
    LocalDbSqliteImpl::Options options;
    options.baseFolder = [home] { return home; };
    options.buildNumber = &test::buildTwelve;
    options.loadAsset = [asset]() -> QCoro::Task<QByteArray> { co_return asset; };
    return std::make_shared<LocalDbSqliteImpl>(std::move(options));
}

} // namespace

// On a full disk: the first copy, a note, and a restore each say that the disk is full, and
// leave every file as it was.
TEST(DatabaseRepair, AFullDiskIsNamedAndLeavesEveryFileAsItWas)
{
    {
        SCOPED_TRACE("the first copy");
        test::SmallDisk disk(2);
        if (!disk.why.isEmpty())
            GTEST_SKIP() << disk.why.toStdString();
        auto db = makeDb(disk.dir.path(), bytesOf(shippedAsset()));
        const QString message = test::failureMessage(db->init());
        EXPECT_TRUE(message.startsWith("Open failed: the content database could not be written to ")) << message;
        EXPECT_TRUE(message.endsWith("(the disk is full)")) << message;
        EXPECT_TRUE(QDir(disk.dir.path() + "/QLY").entryList(QDir::Files | QDir::Hidden).isEmpty())
            << "no partial file";
    }
    {
        SCOPED_TRACE("a note");
        test::SmallDisk disk(1);
        auto db = makeDb(disk.dir.path(), smallAsset());
        test::await(db->init());
        disk.fill();
        test::LogCapture log;
        const QVariantMap note{{"text", QString(200 * 1024, 'n')}, {"date", 1}, {"data_id", 6}};
        EXPECT_EQ(test::failureMessage([&]() -> QCoro::Task<> { co_await db->insert(LocalDbTableNames::note, note); }()),
                  "The disk is full");
        disk.makeRoom();
        EXPECT_EQ(integrity(db), "ok");
        EXPECT_TRUE(test::await(db->rawQuery("SELECT id FROM xenon_note")).isEmpty());
    }
    {
        SCOPED_TRACE("a restore");
        test::SmallDisk disk(16);
        const QString folder = disk.dir.path() + "/QLY";
        QDir().mkpath(folder);
        ASSERT_TRUE(QFile::copy(shippedAsset(), folder + "/radon0.12"));
        rawExec(folder + "/radon0.12", "INSERT INTO xenon_note (text, date, data_id) VALUES ('kept', 1, 6)");
        damagePage(folder + "/radon0.12", leafPageOf(folder + "/radon0.12", "xenon_data", 40).first);
        const QByteArray damaged = bytesOf(folder + "/radon0.12");
        auto db = makeDb(disk.dir.path(), bytesOf(shippedAsset()));
        const QString message = test::failureMessage(db->init());
        EXPECT_TRUE(message.contains("is damaged and could not be restored (the disk is full)")) << message;
        EXPECT_EQ(bytesOf(folder + "/radon0.12"), damaged);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"radon0.12"})
            << "nothing half made left";
    }
}
