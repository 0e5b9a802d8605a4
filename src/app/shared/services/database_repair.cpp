// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "database_repair.h"
#include "app/utils/durable_file.h"
#include "app/utils/logger.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

#include <cerrno>
#include <map>
#include <memory>
#include <set>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace qly {

namespace {

const QStringList journalSuffixes{QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};

QString restoringPath(const QString &path)
{
    return path + QStringLiteral(".restoring");
}

QString restoredPath(const QString &path)
{
    return path + QStringLiteral(".restored");
}

void removeWithJournals(const QString &path)
{
    QFile::remove(path);
    for (const QString &suffix : journalSuffixes)
        QFile::remove(path + suffix);
}

// Makes the renames and removals in the folder of `path` durable.
void syncFolderOf(const QString &path)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(path)
#endif
}

// A rename that replaces nothing by accident: the target is known to be free.
bool renameDurably(const QString &from, const QString &to)
{
    if (!QFile::rename(from, to))
        return false;
    syncFolderOf(to);
    return true;
}

using Connection = std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)>;
using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

Connection openConnection(const QString &path, int flags)
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    Connection connection(db, &sqlite3_close_v2);
    if (rc != SQLITE_OK)
        connection.reset();
    return connection;
}

Statement prepare(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        return Statement(nullptr, &sqlite3_finalize);
    return Statement(statement, &sqlite3_finalize);
}

QString quoted(const QString &identifier)
{
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The first column of every row, as far as the statement gets; false when it stopped on a failure.
bool readIds(sqlite3 *db, const QString &sql, std::set<qint64> &ids)
{
    Statement statement = prepare(db, sql);
    if (!statement)
        return false;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW)
        ids.insert(sqlite3_column_int64(statement.get(), 0));
    return rc == SQLITE_DONE;
}

// The declared type of each column, in order.
QList<std::pair<QString, QString>> columnTypesOf(sqlite3 *db, const QString &table)
{
    QList<std::pair<QString, QString>> columns;
    Statement statement = prepare(db, QStringLiteral("SELECT name, type FROM pragma_table_info(?)"));
    if (!statement)
        return columns;
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(statement.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(statement.get()) == SQLITE_ROW)
        columns.push_back({QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement.get(), 0))),
                           QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement.get(), 1)))});
    return columns;
}

QStringList namesOf(const QList<std::pair<QString, QString>> &columns)
{
    QStringList names;
    for (const auto &column : columns)
        names << column.first;
    return names;
}

// A type name as a declaration may carry it: letters, digits, spaces, parentheses and commas
// only (anything else is left out, and the column takes any value).
QString declaredType(const QString &type)
{
    for (const QChar c : type)
        if (!(c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('(') || c == QLatin1Char(')') ||
              c == QLatin1Char(',') || c == QLatin1Char('_')))
            return {};
    return type;
}

// Probing every id up to the largest one the file names finds the rows a damaged page of the
// table hides from a scan; beyond this many ids the table's own records are all there is to go on.
constexpr qint64 probeLimit = 2'000'000;

// Copies every readable row of `table` from `from` into `to`, one row at a time, by the columns
// both files have. A row is read by its id alone, so a damaged page of the table costs only the
// rows on it: the ids come from the table, from each of its indexes and from the id sequence,
// whichever can still be read.
RepairReport::Rows carryOver(sqlite3 *from, sqlite3 *to, const QString &table)
{
    RepairReport::Rows rows;
    const QList<std::pair<QString, QString>> fromTypes = columnTypesOf(from, table);
    const QStringList fromColumns = namesOf(fromTypes);
    // A column the reader's file has gained since the shipped content was made (a newer
    // program's) is added to the restored table, without constraints, so that its values stay.
    const QStringList shippedColumns = namesOf(columnTypesOf(to, table));
    for (const auto &[column, type] : fromTypes)
        if (!shippedColumns.contains(column, Qt::CaseInsensitive))
            sqlite3_exec(to,
                         QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                             .arg(quoted(table), quoted(column), declaredType(type))
                             .toUtf8()
                             .constData(),
                         nullptr, nullptr, nullptr);
    const QStringList toColumns = namesOf(columnTypesOf(to, table));
    QStringList common;
    for (const QString &column : toColumns)
        if (fromColumns.contains(column, Qt::CaseInsensitive))
            common << quoted(column);
    if (fromColumns.isEmpty()) {
        // Its schema cannot be read: whether it held anything is unknown.
        rows.unknown = true;
        return rows;
    }
    if (common.isEmpty())
        return rows;

    std::set<qint64> scanned;
    const bool scanWhole = readIds(
        from, QStringLiteral("SELECT rowid FROM %1 NOT INDEXED ORDER BY rowid").arg(quoted(table)), scanned);
    // Ids known to exist from the indexes, which live on pages of their own.
    std::set<qint64> indexed;
    bool indexesWhole = false;
    {
        Statement list = prepare(from, QStringLiteral("SELECT name FROM pragma_index_list(?)"));
        QStringList indexes;
        if (list) {
            const QByteArray name = table.toUtf8();
            sqlite3_bind_text(list.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(list.get()) == SQLITE_ROW)
                indexes << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(list.get(), 0)));
        }
        for (const QString &index : indexes)
            indexesWhole = readIds(
                               from,
                               QStringLiteral("SELECT rowid FROM %1 INDEXED BY %2").arg(quoted(table), quoted(index)),
                               indexed) ||
                           indexesWhole;
    }
    std::set<qint64> candidates = scanned;
    candidates.insert(indexed.begin(), indexed.end());
    if (!scanWhole) {
        qint64 largest = candidates.empty() ? 0 : *candidates.rbegin();
        if (Statement sequence = prepare(from, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"))) {
            const QByteArray name = table.toUtf8();
            sqlite3_bind_text(sequence.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(sequence.get()) == SQLITE_ROW)
                largest = std::max(largest, sqlite3_column_int64(sequence.get(), 0));
        }
        for (qint64 id = 1; id <= std::min(largest, probeLimit); ++id)
            candidates.insert(id);
    }

    Statement read = prepare(from,
                             QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(common.join(", "), quoted(table)));
    QStringList marks;
    for (qsizetype i = 0; i < common.size(); ++i)
        marks << QStringLiteral("?");
    Statement write = prepare(to, QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
                                      .arg(quoted(table), common.join(", "), marks.join(", ")));
    if (!read || !write) {
        rows.unknown = true;
        return rows;
    }
    bool probeFailed = false;
    for (const qint64 id : candidates) {
        sqlite3_reset(read.get());
        sqlite3_bind_int64(read.get(), 1, id);
        const int rc = sqlite3_step(read.get());
        if (rc == SQLITE_DONE)
            continue; // no such row: an id never used or deleted
        const bool known = scanned.count(id) || indexed.count(id);
        if (rc != SQLITE_ROW) {
            if (known)
                ++rows.lost;
            else
                probeFailed = true;
            continue;
        }
        sqlite3_reset(write.get());
        for (int c = 0; c < common.size(); ++c)
            sqlite3_bind_value(write.get(), c + 1, sqlite3_column_value(read.get(), c));
        if (sqlite3_step(write.get()) == SQLITE_DONE)
            ++rows.kept;
        else
            ++rows.lost; // read, but not as a row of this table (a value the damage made)
    }
    // Without a whole index the rows on an unreadable page of the table cannot be counted.
    rows.unknown = probeFailed && !indexesWhole;
    return rows;
}

// One topic's body, read by its id alone.
enum class BodyRead { found, absent, unreadable };

BodyRead readBody(sqlite3_stmt *statement, qint64 topic, QString &body)
{
    sqlite3_reset(statement);
    sqlite3_bind_int64(statement, 1, topic);
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE)
        return BodyRead::absent;
    if (rc != SQLITE_ROW)
        return BodyRead::unreadable;
    body = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)),
                             sqlite3_column_bytes(statement, 0));
    return BodyRead::found;
}

struct MarksOutcome {
    int notPlaced = 0;
    QString error; // a write to the restored file failed: the repair cannot go on
};

// Puts the marks of every annotation row the restored file holds back onto its topic's restored
// body, from the body the topic had in the damaged file. Each old body is read by its id alone,
// so a damaged page costs only the marks of the topics on it; those count as not placed, as every
// mark on them may have been drawn. Inside the restored file's transaction.
MarksOutcome carryMarksOver(sqlite3 *from, sqlite3 *to, const MarkCarrier &carry)
{
    MarksOutcome outcome;
    std::map<qint64, QList<qint64>> byTopic;
    {
        Statement list = prepare(to, QStringLiteral("SELECT id, data_id FROM xenon_annotation ORDER BY data_id, id"));
        if (!list)
            return outcome; // no annotation rows were carried over
        while (sqlite3_step(list.get()) == SQLITE_ROW)
            byTopic[sqlite3_column_int64(list.get(), 1)] << sqlite3_column_int64(list.get(), 0);
    }
    Statement readOld = prepare(from, QStringLiteral("SELECT body FROM xenon_data WHERE id = ?"));
    Statement readNew = prepare(to, QStringLiteral("SELECT body FROM xenon_data WHERE id = ?"));
    Statement write = prepare(to, QStringLiteral("UPDATE xenon_data SET body = ? WHERE id = ?"));
    if (!readNew || !write) {
        outcome.error = QString::fromUtf8(sqlite3_errmsg(to));
        return outcome;
    }
    for (const auto &[topic, ids] : byTopic) {
        QString oldBody;
        const BodyRead old = readOld ? readBody(readOld.get(), topic, oldBody) : BodyRead::unreadable;
        if (old == BodyRead::unreadable) {
            outcome.notPlaced += int(ids.size());
            continue;
        }
        if (old == BodyRead::absent)
            continue; // rows of a topic the damaged file no longer had: no mark of them was drawn
        QString newBody;
        if (readBody(readNew.get(), topic, newBody) == BodyRead::unreadable) {
            outcome.error = QString::fromUtf8(sqlite3_errmsg(to));
            return outcome;
        }
        // A topic the shipped content lacks (an update added it) has no text to take its marks,
        // so every mark drawn on it counts as not placed.
        const PlacedMarks placed = carry(oldBody, newBody, ids);
        outcome.notPlaced += int(placed.lost.size());
        if (!placed.body)
            continue;
        const QByteArray text = placed.body->toUtf8();
        sqlite3_reset(write.get());
        sqlite3_bind_text(write.get(), 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(write.get(), 2, topic);
        if (sqlite3_step(write.get()) != SQLITE_DONE) {
            outcome.error = sqlite3_errcode(to) == SQLITE_FULL ? QStringLiteral("the disk is full")
                                                               : QString::fromUtf8(sqlite3_errmsg(to));
            return outcome;
        }
    }
    return outcome;
}

QString plural(int count, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

} // namespace

QString RepairReport::message() const
{
    if (wasEmpty)
        return QStringLiteral("The encyclopedia file was empty and has been restored from the shipped content.");
    QString text = QStringLiteral("The encyclopedia file was damaged and has been restored. Kept: %1, %2, %3.")
                       .arg(plural(notes.kept, "note", "notes"), plural(bookmarks.kept, "bookmark", "bookmarks"),
                            plural(highlights.kept, "highlight", "highlights"));
    QStringList lost;
    if (notes.lost)
        lost << plural(notes.lost, "note", "notes");
    if (bookmarks.lost)
        lost << plural(bookmarks.lost, "bookmark", "bookmarks");
    if (highlights.lost)
        lost << plural(highlights.lost, "highlight", "highlights");
    if (!lost.isEmpty())
        text += QStringLiteral(" %1 could not be read.").arg(lost.join(QStringLiteral(", ")));
    QStringList unknown;
    if (notes.unknown)
        unknown << QStringLiteral("notes");
    if (bookmarks.unknown)
        unknown << QStringLiteral("bookmarks");
    if (highlights.unknown)
        unknown << QStringLiteral("highlights");
    if (!unknown.isEmpty())
        text += QStringLiteral(" Some %1 may not have been readable.").arg(unknown.join(QStringLiteral(", ")));
    if (marksCarried) {
        if (marksNotPlaced)
            text += QStringLiteral(" %1 could not be put back on the restored pages and %2 in your list of marks.")
                        .arg(plural(marksNotPlaced, "highlight", "highlights"),
                             QLatin1String(marksNotPlaced == 1 ? "stays" : "stay"));
    } else if (highlights.kept) {
        text += QStringLiteral(" Your highlights are kept but no longer drawn on the restored pages.");
    }
    text += QStringLiteral(" Content updates will be offered again.");
    if (!keptAside.isEmpty())
        text += QStringLiteral(" The damaged file is kept as %1.").arg(QDir::toNativeSeparators(keptAside));
    return text;
}

QString repairRequestPath(const QString &path)
{
    return path + QStringLiteral(".repair");
}

QString repairReportPath(const QString &path)
{
    return path + QStringLiteral(".repaired");
}

bool mayRepair(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() == 0)
        return true;
    return file.read(16) == QByteArray("SQLite format 3", 16);
}

void finishInterruptedRepair(const QString &path)
{
    const QString restored = restoredPath(path);
    if (QFile::exists(restored) && !QFileInfo::exists(path)) {
        // The damaged file is aside already: only the restored one's rename is left.
        QFile::remove(repairRequestPath(path));
        if (renameDurably(restored, path))
            logWarning(QStringLiteral("A restore of the content database interrupted before its end was finished"));
        return;
    }
    // Anything else is a repair that did not get as far as the damaged file: it runs again.
    removeWithJournals(restoringPath(path));
    removeWithJournals(restored);
    // And what a durable write cut short left.
    for (const QString &written : {path, restoringPath(path), repairReportPath(path), repairRequestPath(path)})
        removeInterruptedReplacements(written);
}

RepairOutcome repairDatabase(const QString &path, const QByteArray &asset, const MarkCarrier &carryMarks)
{
    const QString restoring = restoringPath(path);
    const QString restored = restoredPath(path);
    removeWithJournals(restoring);
    removeWithJournals(restored);
    if (const QString error = writeFileDurably(restoring, asset); !error.isEmpty())
        return {std::nullopt, error};

    RepairReport report;
    report.wasEmpty = QFileInfo(path).size() == 0;
    {
        Connection to = openConnection(restoring, SQLITE_OPEN_READWRITE);
        if (!to) {
            removeWithJournals(restoring);
            return {std::nullopt, QStringLiteral("the shipped content could not be opened")};
        }
        if (!report.wasEmpty) {
            // Read and write, so that SQLite first rolls back a transaction a crash left in its
            // journal (a read-only connection could read nothing then); nothing else is written.
            Connection from = openConnection(path, SQLITE_OPEN_READWRITE);
            if (!from)
                from = openConnection(path, SQLITE_OPEN_READONLY);
            if (from)
                sqlite3_exec(from.get(), "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
            if (sqlite3_exec(to.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
                const QString reason = QString::fromUtf8(sqlite3_errmsg(to.get()));
                to.reset();
                removeWithJournals(restoring);
                return {std::nullopt, reason};
            }
            if (from) {
                report.notes = carryOver(from.get(), to.get(), QStringLiteral("xenon_note"));
                report.bookmarks = carryOver(from.get(), to.get(), QStringLiteral("xenon_bookmark"));
                report.highlights = carryOver(from.get(), to.get(), QStringLiteral("xenon_annotation"));
                if (carryMarks) {
                    const MarksOutcome marks = carryMarksOver(from.get(), to.get(), carryMarks);
                    if (!marks.error.isEmpty()) {
                        sqlite3_exec(to.get(), "ROLLBACK", nullptr, nullptr, nullptr);
                        to.reset();
                        removeWithJournals(restoring);
                        return {std::nullopt, marks.error};
                    }
                    report.marksCarried = true;
                    report.marksNotPlaced = marks.notPlaced;
                }
            } else {
                report.notes.unknown = report.bookmarks.unknown = report.highlights.unknown = true;
            }
            // The update key stays the shipped one: it names the updates the content holds, and
            // the content is the shipped one again, so the publisher offers its updates anew.
            if (sqlite3_exec(to.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
                const QString reason = sqlite3_errcode(to.get()) == SQLITE_FULL
                                           ? QStringLiteral("the disk is full")
                                           : QString::fromUtf8(sqlite3_errmsg(to.get()));
                to.reset();
                removeWithJournals(restoring);
                return {std::nullopt, reason};
            }
        }
    }
    if (!renameDurably(restoring, restored)) {
        removeWithJournals(restoring);
        return {std::nullopt, QStringLiteral("the restored file could not be renamed")};
    }

    // The damaged file is kept under a name of its own, with whatever journal it has, so that its
    // journal can never be taken for the restored file's.
    if (!report.wasEmpty) {
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        QString aside = path + QStringLiteral(".damaged-") + stamp;
        for (int n = 2; QFileInfo::exists(aside); ++n)
            aside = path + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
        report.keptAside = aside;
    }
    // Told at the next start that opens the restored file, even when this process ends first.
    if (const QString error = writeFileDurably(repairReportPath(path), report.message().toUtf8()); !error.isEmpty())
        logWarning(QStringLiteral("The restore's report could not be kept: ") + error);
    for (const QString &suffix : journalSuffixes)
        if (QFileInfo::exists(path + suffix) &&
            !(report.keptAside.isEmpty() ? QFile::remove(path + suffix)
                                         : renameDurably(path + suffix, report.keptAside + suffix)))
            return {std::nullopt, QStringLiteral("the damaged file's journal could not be moved")};
    const bool movedAside = report.keptAside.isEmpty() ? QFile::remove(path) : renameDurably(path, report.keptAside);
    if (!movedAside)
        return {std::nullopt, QStringLiteral("the damaged file could not be set aside")};
    syncFolderOf(path);
    QFile::remove(repairRequestPath(path));
    if (!renameDurably(restored, path))
        return {std::nullopt, QStringLiteral("the restored file could not be put in place")};
    return {report, {}};
}

QString writeFileDurably(const QString &path, const QByteArray &bytes)
{
    const QString error = replaceFileDurably(path, bytes);
    return error == fileErrorText(ENOSPC) ? QStringLiteral("the disk is full") : error;
}

} // namespace qly
