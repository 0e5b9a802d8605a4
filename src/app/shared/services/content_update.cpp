// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "content_update.h"
#include "sqlite_statements.h"
#include "app/utils/exception.h"
#include "app/utils/logger.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStorageInfo>

#include <cerrno>

#include <chrono>
#include <memory>
#include <stdexcept>

namespace qly {

namespace {

using Clock = std::chrono::steady_clock;

// The tables an update may write and read. sqlite_sequence is not among them: it numbers the
// reader's own rows, and a publisher that set it to the largest id would stop every later
// bookmark, note and mark.
bool contentTable(const char *name)
{
    if (!name)
        return false;
    static const QSet<QByteArray> tables{"xenon_data", "xenon_index", "xenon_reference", "xenon_config"};
    return tables.contains(QByteArray(name));
}

// The search index follows the topics through its own triggers: the index is written only by
// them, its state only read. Its storage tables are written by SQLite's full-text module itself,
// which the connection's defensive mode keeps any statement of an update from doing directly.
bool searchIndexStorage(const char *name)
{
    static const QSet<QByteArray> tables{
        "xenon_search_data", "xenon_search_idx", "xenon_search_docsize", "xenon_search_config",
        "xenon_words_data",  "xenon_words_idx",  "xenon_words_docsize",  "xenon_words_config",
        "xenon_terms_data",  "xenon_terms_idx",  "xenon_terms_docsize",  "xenon_terms_config",
        "xenon_names_data",  "xenon_names_idx",  "xenon_names_docsize",  "xenon_names_config"};
    return name && tables.contains(QByteArray(name));
}

bool searchIndexTrigger(const char *trigger)
{
    static const QSet<QByteArray> triggers{"xenon_search_ai", "xenon_search_ad", "xenon_search_au",
                                           "xenon_names_ai",  "xenon_names_ad",  "xenon_names_au"};
    return trigger && triggers.contains(QByteArray(trigger));
}

bool searchIndexTable(const char *table)
{
    return table && (QByteArray(table) == "xenon_search" || QByteArray(table) == "xenon_words" ||
                     QByteArray(table) == "xenon_terms" || QByteArray(table) == "xenon_names");
}

bool searchIndexWrite(const char *table, const char *trigger)
{
    if (searchIndexTable(table))
        return searchIndexTrigger(trigger);
    return searchIndexStorage(table);
}

bool searchIndexRead(const char *table)
{
    return table && (searchIndexTable(table) || QByteArray(table) == "xenon_search_state" || searchIndexStorage(table));
}

// The functions whose result follows from their arguments alone, as the same update must give
// the same content on every reader's machine: text, numbers, dates and times of given values,
// and JSON. Nothing that reaches outside the database (load_extension, fts3_tokenizer, the
// file functions of extensions), makes data out of nothing (randomblob, zeroblob), returns
// rows (json_each and json_tree are tables, refused as such), tells of this program (its own
// functions, sqlite_version) or depends on the moment (random, changes, the current time).
bool allowedFunction(const char *name)
{
    if (!name)
        return false;
    static const QSet<QByteArray> functions{
        // text and numbers
        "replace", "substr", "substring", "lower", "upper", "trim", "ltrim", "rtrim", "length", "octet_length", "instr",
        "char", "unicode", "hex", "unhex", "quote", "printf", "format", "concat", "concat_ws", "coalesce", "ifnull",
        "nullif", "iif", "likely", "unlikely", "likelihood", "abs", "round", "sign", "max", "min", "typeof", "like",
        "glob", "last_insert_rowid",
        // aggregates
        "count", "sum", "total", "avg", "group_concat", "string_agg",
        // dates and times (of given values: see asksForTheMoment)
        "date", "time", "datetime", "julianday", "unixepoch", "strftime", "timediff",
        // JSON
        "json", "json_array", "json_array_length", "json_extract", "->", "->>", "json_insert", "json_object",
        "json_patch", "json_remove", "json_replace", "json_set", "json_type", "json_valid", "json_quote",
        "json_error_position", "json_pretty", "json_group_array", "json_group_object", "jsonb", "jsonb_array",
        "jsonb_extract", "jsonb_insert", "jsonb_object", "jsonb_patch", "jsonb_remove", "jsonb_replace", "jsonb_set",
        "jsonb_group_array", "jsonb_group_object"};
    return functions.contains(QByteArray(name).toLower());
}

bool timeFunction(const char *name)
{
    static const QSet<QByteArray> functions{"date",      "time",     "datetime", "julianday",
                                            "unixepoch", "strftime", "timediff"};
    return name && functions.contains(QByteArray(name).toLower());
}

// Whether a statement that calls a date or time function asks it for the current moment or the
// machine's time zone: the value 'now', the modifiers 'localtime' and 'utc' (which read the
// zone), or a call with no value at all. Read from the statement's text, so a value made at run
// time ('n' || 'ow') is not seen; what an honest update writes is.
bool asksForTheMoment(const QString &statement)
{
    static const QRegularExpression literal(QStringLiteral("'((?:[^']|'')*)'"));
    for (auto it = literal.globalMatch(statement); it.hasNext();) {
        const QString value = it.next().captured(1).trimmed();
        for (const char *word : {"now", "localtime", "utc"})
            if (value.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
                return true;
    }
    static const QRegularExpression noValue(QStringLiteral("\\b(date|time|datetime|julianday|unixepoch)\\s*\\(\\s*\\)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return noValue.match(statement).hasMatch();
}

// What the authorizer saw while one statement was prepared.
struct Seen {
    bool wrote = false;           // a row of a content table is written
    bool timeFunction = false;    // a date or time function is called
    QString deniedFunction;       // the first function refused
    bool deniedOther = false;     // a table or an action refused
    Clock::time_point deadline{}; // for the progress handler
    bool timedOut = false;
    const std::atomic<bool> *stop = nullptr; // the program is closing
    bool stopped = false;
    int systemError = 0; // errno as the last statement failed

    bool stopAsked()
    {
        if (stop && stop->load())
            stopped = true;
        return stopped;
    }

    void reset()
    {
        wrote = false;
        timeFunction = false;
        deniedFunction.clear();
        deniedOther = false;
    }
};

int authorize(void *context, int action, const char *first, const char *second, const char *database,
              const char *trigger)
{
    Seen &seen = *static_cast<Seen *>(context);
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        if (contentTable(first)) {
            seen.wrote = true;
            return SQLITE_OK;
        }
        if (searchIndexWrite(first, trigger))
            return SQLITE_OK;
        break;
    case SQLITE_READ:
        // A common table expression of the statement itself belongs to no database.
        if (contentTable(first) || !database || searchIndexRead(first))
            return SQLITE_OK;
        break;
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_PRAGMA:
        // Read, never set: the full-text module asks it to learn whether the file changed.
        if (first && QByteArray(first) == "data_version" && !second)
            return SQLITE_OK;
        break;
    case SQLITE_FUNCTION:
        // The search index's triggers make the words they index with the program's own function.
        if (second && QByteArray(second) == "search_terms" && searchIndexTrigger(trigger))
            return SQLITE_OK;
        if (allowedFunction(second)) {
            seen.timeFunction = seen.timeFunction || timeFunction(second);
            return SQLITE_OK;
        }
        if (seen.deniedFunction.isEmpty())
            seen.deniedFunction = QString::fromUtf8(second ? second : "");
        return SQLITE_DENY;
    default:
        // New tables, indexes, triggers and views, pragmas, attached files, transactions and
        // savepoints of its own, ANALYZE, and everything SQLite may add later.
        break;
    }
    seen.deniedOther = true;
    return SQLITE_DENY;
}

int checkDeadline(void *context)
{
    Seen &seen = *static_cast<Seen *>(context);
    if (seen.stopAsked())
        return 1;
    if (Clock::now() < seen.deadline)
        return 0;
    seen.timedOut = true;
    return 1; // interrupts the statement
}

// Connects this connection to every virtual table of the file (the search index's), as a
// statement naming one does when it is prepared. SQLite connects a virtual table the first time
// a connection uses it and keeps it so until the schema changes, which no update may do.
// Connecting declares the table's columns by parsing a CREATE TABLE of the module's, and the
// authorizer is asked about that parse's write of the schema as if the update had asked it (it
// is never run): connected before the authorizer is set, the search index's triggers find it
// ready, and every write of the schema an update's statement asks is still refused.
// A table that does not connect here fails the statement that uses it, which says so.
void connectVirtualTables(sqlite3 *db)
{
    const LocalDbSqliteImpl::Outcome tables = runStatement(
        db, QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' AND sql LIKE 'CREATE VIRTUAL TABLE%'"),
        {});
    if (tables.failure)
        return;
    for (const DbRow &row : tables.rows) {
        const QString name = row.value(QStringLiteral("name")).toString();
        const QByteArray sql = QStringLiteral("SELECT 1 FROM \"%1\" WHERE 0")
                                   .arg(QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")))
                                   .toUtf8();
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK)
            logWarning(QStringLiteral("The table %1 could not be opened before an update: %2")
                           .arg(name, QString::fromUtf8(sqlite3_errmsg(db))));
        sqlite3_finalize(statement);
    }
}

// Whether SQLITE_FULL came from the disk and not from the page limit an update sets: SQLite
// reports both alike. Reaching the limit calls nothing of the system's; a write the system
// refused for want of room leaves its errno (`systemError`, read as the statement failed), and
// where the system gives none a disk with next to no room left tells the same.
bool diskFilled(sqlite3 *db, int systemError)
{
    if (systemError == ENOSPC)
        return true;
#ifdef EDQUOT
    if (systemError == EDQUOT)
        return true;
#endif
    const char *file = sqlite3_db_filename(db, "main");
    if (!file || !*file)
        return false;
    const QStorageInfo disk(QFileInfo(QString::fromUtf8(file)).absolutePath());
    return disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < (qint64(1) << 20);
}

// A failure for the log: SQLite's own, or one of ours with the same shape.
std::exception_ptr logged(const QString &message, int code = 0)
{
    return std::make_exception_ptr(DatabaseException(message, code));
}

// A statement refused before it runs, and why.
struct Refusal {
    QString reason;
};

// A statement SQLite failed: the reader's message and SQLite's failure.
struct StatementFailure {
    QString message;
    std::exception_ptr failure;
};

class UpdateRun {
public:
    UpdateRun(sqlite3 *db, const QStringList &statements, const UpdateLimits &limits, const ContentUpdateHook &hook,
              const std::atomic<bool> *stop)
        : m_db(db), m_statements(statements), m_limits(limits), m_hook(hook), m_stop(stop),
          m_total(static_cast<int>(statements.size()))
    {
    }

    // Runs one part of the hook; its failure, told to the reader, fails the update.
    ContentUpdateOutcome runHook(const std::function<void(DbTransaction &)> &part, const Seen &seen)
    {
        if (!part)
            return {};
        try {
            part(*transactionOn(m_db));
            return {};
        } catch (const AppException &e) {
            return fail(e.message(), std::current_exception());
        } catch (...) {
            // The progress handler watches the hook too: a quit or the time bound ends it as
            // they end a statement, and the reader is told that, not a failure of the marks.
            if (seen.stopped || (m_stop && m_stop->load()))
                return fail(stopped(), std::current_exception());
            if (seen.timedOut)
                return fail(tooLong(), std::current_exception());
            return fail(QStringLiteral("The update could not keep your marks (%1), so none of it was kept")
                            .arg(errorText(std::current_exception())),
                        std::current_exception());
        }
    }

    ContentUpdateOutcome fail(const QString &message, std::exception_ptr failure)
    {
        return ContentUpdateOutcome{failure ? failure : logged(message), message};
    }

    QString at(int index) const { return QStringLiteral("statement %1 of %2").arg(index + 1).arg(m_total); }

    QString refused(int index, const QString &reason) const
    {
        return QStringLiteral("The update was refused: %1 %2").arg(at(index), reason);
    }

    QString tooLong() const
    {
        return QStringLiteral("The update takes longer than %1 to apply, so none of it was kept")
            .arg(readableDuration(m_limits.time));
    }
    static QString stopped()
    {
        return QStringLiteral("The update was stopped as the program closed, so none of it was kept");
    }
    static QString diskFull()
    {
        return QStringLiteral("The update could not be stored: the disk is full, so none of it was kept");
    }
    QString tooLarge(int index) const
    {
        return QStringLiteral(
                   "The update is larger than this reader accepts: %1 makes a value over %2, so none of it was kept")
            .arg(at(index), readableBytes(m_limits.valueBytes));
    }
    QString tooMuchGrowth() const
    {
        return QStringLiteral("The update is larger than this reader accepts: it would grow the encyclopedia by more "
                              "than %1, so none of it was kept")
            .arg(readableBytes(m_limits.growthBytes));
    }

    // The reader's message for SQLite's failure of statement `index`.
    QString messageFor(int index, const DatabaseException &failure, const Seen &seen) const
    {
        // SQLite reports a refused function as a plain error: what the authorizer saw decides.
        if (!seen.deniedFunction.isEmpty())
            return refused(index, QStringLiteral("calls %1(), which updates may not use").arg(seen.deniedFunction));
        if (seen.deniedOther)
            return refused(index, QStringLiteral("would change more than the encyclopedia's content"));
        switch (failure.resultCode() & 0xff) {
        case SQLITE_AUTH:
            return refused(index, QStringLiteral("would change more than the encyclopedia's content"));
        case SQLITE_INTERRUPT:
            if (seen.stopped || (m_stop && m_stop->load()))
                return stopped();
            if (seen.timedOut)
                return tooLong();
            break;
        case SQLITE_TOOBIG:
            return tooLarge(index);
        case SQLITE_FULL:
            return diskFilled(m_db, seen.systemError) ? diskFull() : tooMuchGrowth();
        default:
            break;
        }
        if (failure.message().contains(QLatin1String("may not be modified")))
            return refused(index, QStringLiteral("would change more than the encyclopedia's content"));
        return QStringLiteral("The update failed at %1: %2").arg(at(index), mapDatabaseFailure(failure));
    }

    // The reader's message for a failure of storing the key or of the commit. A commit makes no
    // new pages, so its SQLITE_FULL is the disk's.
    QString storeFailure(const std::exception_ptr &failure, const Seen &seen, bool commit) const
    {
        try {
            std::rethrow_exception(failure);
        } catch (const DatabaseException &e) {
            const int code = e.resultCode() & 0xff;
            if (code == SQLITE_FULL)
                return commit || diskFilled(m_db, seen.systemError) ? diskFull() : tooMuchGrowth();
            if (code == SQLITE_INTERRUPT && (seen.stopped || (m_stop && m_stop->load())))
                return stopped();
            if (code == SQLITE_INTERRUPT && seen.timedOut)
                return tooLong();
        } catch (...) {
        }
        return QStringLiteral("The update could not be stored: %1").arg(errorText(failure));
    }

    // Prepares, checks and runs statement `index`; throws the reader's message with the failure.
    void runOne(int index, Seen &seen)
    {
        seen.reset();
        if (seen.stopAsked())
            throw StatementFailure{stopped(), logged(stopped(), SQLITE_INTERRUPT)};
        const QByteArray utf8 = m_statements.at(index).toUtf8();
        sqlite3_stmt *raw = nullptr;
        const char *tail = nullptr;
        errno = 0;
        int rc = sqlite3_prepare_v2(m_db, utf8.constData(), static_cast<int>(utf8.size()), &raw, &tail);
        seen.systemError = errno;
        std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(raw, &sqlite3_finalize);
        if (rc != SQLITE_OK)
            throw StatementFailure{messageFor(index, failureOf(m_db, rc), seen),
                                   std::make_exception_ptr(failureOf(m_db, rc))};
        if (tail && !QByteArray(tail).trimmed().isEmpty() && QByteArray(tail).trimmed() != ";")
            throw Refusal{QStringLiteral("holds more than one statement")};
        if (!statement)
            return; // white space or a comment: nothing to do
        if (sqlite3_column_count(statement.get()) > 0)
            throw Refusal{QStringLiteral("returns rows instead of changing the content")};
        if (!seen.wrote)
            throw Refusal{QStringLiteral("does not change the encyclopedia's content")};
        if (seen.timeFunction && asksForTheMoment(m_statements.at(index)))
            throw Refusal{QStringLiteral("asks for the current time or time zone, which updates may not use")};
        if (sqlite3_bind_parameter_count(statement.get()) > 0)
            throw Refusal{QStringLiteral("leaves values out")};
        errno = 0;
        while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        }
        seen.systemError = errno;
        if (rc != SQLITE_DONE)
            throw StatementFailure{messageFor(index, failureOf(m_db, rc), seen),
                                   std::make_exception_ptr(failureOf(m_db, rc))};
    }

    ContentUpdateOutcome run(const QString &newKey, const std::function<void(int, int)> &progress)
    {
        const QString where = QStringLiteral("runContentUpdate");
        // The file may grow by the allowance and no more, for this update only.
        const LocalDbSqliteImpl::Outcome pages = runStatement(m_db, QStringLiteral("PRAGMA page_count"), {});
        const LocalDbSqliteImpl::Outcome size = runStatement(m_db, QStringLiteral("PRAGMA page_size"), {});
        const LocalDbSqliteImpl::Outcome previousMax = runStatement(m_db, QStringLiteral("PRAGMA max_page_count"), {});
        for (const auto *outcome : {&pages, &size, &previousMax})
            if (outcome->failure)
                return fail(QStringLiteral("Unknown error"), outcome->failure);
        const qint64 pageCount = pages.rows.value(0).value(QStringLiteral("page_count")).toLongLong();
        const qint64 pageSize = std::max<qint64>(512,
                                                 size.rows.value(0).value(QStringLiteral("page_size")).toLongLong());
        const qint64 restoreMax = previousMax.rows.value(0).value(QStringLiteral("max_page_count")).toLongLong();
        const qint64 allowedMax = pageCount + std::max<qint64>(1, m_limits.growthBytes / pageSize);
        const LocalDbSqliteImpl::Outcome capped = runStatement(
            m_db, QStringLiteral("PRAGMA max_page_count = %1").arg(allowedMax), {});
        if (capped.failure)
            return fail(QStringLiteral("Unknown error"), capped.failure);

        Seen seen;
        seen.stop = m_stop;
        const int previousLength = sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH,
                                                 static_cast<int>(std::min<qint64>(m_limits.valueBytes, 0x7fffffff)));
        // Everything set above is put back whatever happens below.
        auto restore = [&] {
            sqlite3_set_authorizer(m_db, nullptr, nullptr);
            sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
            sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, previousLength);
            const LocalDbSqliteImpl::Outcome back = runStatement(
                m_db, QStringLiteral("PRAGMA max_page_count = %1").arg(restoreMax), {});
            if (back.failure)
                logError(QStringLiteral("Error in %1: the page limit was not restored").arg(where), back.failure);
        };

        const LocalDbSqliteImpl::Outcome begun = runStatement(m_db, QStringLiteral("BEGIN IMMEDIATE"), {});
        if (begun.failure) {
            restore();
            return fail(QStringLiteral("The update could not start: %1").arg(errorText(begun.failure)), begun.failure);
        }
        connectVirtualTables(m_db);
        seen.deadline = Clock::now() + m_limits.time;
        sqlite3_progress_handler(m_db, 1000, &checkDeadline, &seen);
        if (ContentUpdateOutcome before = runHook(m_hook.before, seen); before.failure) {
            sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
            rollBack(m_db, where);
            restore();
            return before;
        }
        if (sqlite3_set_authorizer(m_db, &authorize, &seen) != SQLITE_OK) {
            rollBack(m_db, where);
            restore();
            return fail(QStringLiteral("Unknown error"),
                        logged(QStringLiteral("the update authorizer could not be set")));
        }
        ContentUpdateOutcome outcome;
        for (int i = 0; i < m_total && !outcome.failure; ++i) {
            try {
                runOne(i, seen);
                if (progress && progressDue(i, m_total))
                    progress(i, m_total);
            } catch (const Refusal &refusal) {
                const QString message = refused(i, refusal.reason);
                outcome = fail(message, logged(message + QStringLiteral(": ") + m_statements.at(i).left(200)));
            } catch (const StatementFailure &failure) {
                outcome = fail(failure.message, failure.failure);
            }
        }
        sqlite3_set_authorizer(m_db, nullptr, nullptr);
        if (!outcome.failure)
            outcome = runHook(m_hook.after, seen);
        if (!outcome.failure) {
            errno = 0;
            const LocalDbSqliteImpl::Outcome key = runStatement(
                m_db, QStringLiteral("UPDATE xenon_config SET val = ? WHERE key = 'updatekey'"),
                QVariantList() << newKey);
            seen.systemError = errno;
            if (key.failure)
                outcome = fail(storeFailure(key.failure, seen, false), key.failure);
        }
        if (!outcome.failure) {
            errno = 0;
            const LocalDbSqliteImpl::Outcome committed = runStatement(m_db, QStringLiteral("COMMIT"), {});
            seen.systemError = errno;
            if (committed.failure)
                outcome = fail(storeFailure(committed.failure, seen, true), committed.failure);
        }
        // The progress handler stays until here: a commit may take long too. A rollback must not
        // be interrupted, so it goes first.
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
        if (outcome.failure)
            rollBack(m_db, where);
        restore();
        return outcome;
    }

private:
    sqlite3 *m_db;
    const QStringList &m_statements;
    const UpdateLimits &m_limits;
    const ContentUpdateHook &m_hook;
    const std::atomic<bool> *m_stop;
    int m_total;
};

} // namespace

bool progressDue(int position, int total)
{
    if (total <= 1000)
        return true;
    const int step = total / 1000;
    return position % step == 0 || position == total - 1;
}

QString readableBytes(qint64 bytes)
{
    if (bytes >= (qint64(1) << 20) && bytes % (qint64(1) << 20) == 0)
        return QStringLiteral("%1 MB").arg(bytes >> 20);
    if (bytes >= 1024 && bytes % 1024 == 0)
        return QStringLiteral("%1 KB").arg(bytes >> 10);
    return QStringLiteral("%1 bytes").arg(bytes);
}

QString readableDuration(std::chrono::milliseconds duration)
{
    using namespace std::chrono;
    if (duration >= minutes(1) && duration % minutes(1) == milliseconds(0)) {
        const auto count = duration_cast<minutes>(duration).count();
        return count == 1 ? QStringLiteral("a minute") : QStringLiteral("%1 minutes").arg(count);
    }
    if (duration >= seconds(1) && duration % seconds(1) == milliseconds(0)) {
        const auto count = duration_cast<seconds>(duration).count();
        return count == 1 ? QStringLiteral("a second") : QStringLiteral("%1 seconds").arg(count);
    }
    return QStringLiteral("%1 ms").arg(duration.count());
}

ContentUpdateOutcome runContentUpdate(sqlite3 *db, const QStringList &statements, const QString &newKey,
                                      const std::function<void(int, int)> &progress, const UpdateLimits &limits,
                                      const ContentUpdateHook &hook, const std::atomic<bool> *stop)
{
    if (!db)
        return {std::make_exception_ptr(
                    DatabaseException(QStringLiteral("database_closed"), 0, DatabaseException::Kind::closed)),
                QStringLiteral("Database is closed")};
    return UpdateRun(db, statements, limits, hook, stop).run(newKey, progress);
}

} // namespace qly
