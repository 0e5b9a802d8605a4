#include "content_update.h"
#include "sqlite_statements.h"
#include "app/utils/exception.h"
#include "app/utils/logger.h"

#include <sqlite3.h>

#include <QSet>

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
    static const QSet<QByteArray> tables{"xenon_search_data", "xenon_search_idx", "xenon_search_docsize",
                                         "xenon_search_config", "xenon_words_data", "xenon_words_idx",
                                         "xenon_words_docsize", "xenon_words_config"};
    return name && tables.contains(QByteArray(name));
}

bool searchIndexWrite(const char *table, const char *trigger)
{
    static const QSet<QByteArray> triggers{"xenon_search_ai", "xenon_search_ad", "xenon_search_au"};
    if (table && (QByteArray(table) == "xenon_search" || QByteArray(table) == "xenon_words"))
        return trigger && triggers.contains(QByteArray(trigger));
    return searchIndexStorage(table);
}

bool searchIndexRead(const char *table)
{
    return table && (QByteArray(table) == "xenon_search" || QByteArray(table) == "xenon_words" ||
                     QByteArray(table) == "xenon_search_state" ||
                     searchIndexStorage(table));
}

// What rewriting text needs, and nothing that reaches outside the database (load_extension,
// fts3_tokenizer), makes data out of nothing (randomblob, zeroblob) or depends on the moment.
bool allowedFunction(const char *name)
{
    if (!name)
        return false;
    static const QSet<QByteArray> functions{
        "replace", "substr",  "substring", "lower", "upper",  "trim",   "ltrim", "rtrim", "length",
        "instr",   "coalesce", "ifnull",   "nullif", "iif",   "abs",    "round", "max",   "min",
        "count",   "sum",     "total",     "avg",   "group_concat", "char", "unicode", "typeof",
        "like",    "glob",    "last_insert_rowid"};
    return functions.contains(QByteArray(name).toLower());
}

// What the authorizer saw while one statement was prepared.
struct Seen {
    bool wrote = false;           // a row of a content table is written
    QString deniedFunction;       // the first function refused
    bool deniedOther = false;     // a table or an action refused
    Clock::time_point deadline{}; // for the progress handler
    bool timedOut = false;

    void reset()
    {
        wrote = false;
        deniedFunction.clear();
        deniedOther = false;
    }
};

int authorize(void *context, int action, const char *first, const char *second, const char *database, const char *trigger)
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
        if (allowedFunction(second))
            return SQLITE_OK;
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
    if (Clock::now() < seen.deadline)
        return 0;
    seen.timedOut = true;
    return 1; // interrupts the statement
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
    UpdateRun(sqlite3 *db, const QStringList &statements, const UpdateLimits &limits, const ContentUpdateHook &hook)
        : m_db(db), m_statements(statements), m_limits(limits), m_hook(hook), m_total(static_cast<int>(statements.size()))
    {
    }

    // Runs one part of the hook; its failure, told to the reader, fails the update.
    ContentUpdateOutcome runHook(const std::function<void(DbTransaction &)> &part)
    {
        if (!part)
            return {};
        try {
            part(*transactionOn(m_db));
            return {};
        } catch (const AppException &e) {
            return fail(e.message(), std::current_exception());
        } catch (...) {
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
    QString tooLarge(int index) const
    {
        return QStringLiteral("The update is larger than this reader accepts: %1 makes a value over %2, so none of it was kept")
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
            if (seen.timedOut)
                return tooLong();
            break;
        case SQLITE_TOOBIG:
            return tooLarge(index);
        case SQLITE_FULL:
            return tooMuchGrowth();
        default:
            break;
        }
        if (failure.message().contains(QLatin1String("may not be modified")))
            return refused(index, QStringLiteral("would change more than the encyclopedia's content"));
        return QStringLiteral("The update failed at %1: %2").arg(at(index), mapDatabaseFailure(failure));
    }

    // Prepares, checks and runs statement `index`; throws the reader's message with the failure.
    void runOne(int index, Seen &seen)
    {
        seen.reset();
        const QByteArray utf8 = m_statements.at(index).toUtf8();
        sqlite3_stmt *raw = nullptr;
        const char *tail = nullptr;
        int rc = sqlite3_prepare_v2(m_db, utf8.constData(), static_cast<int>(utf8.size()), &raw, &tail);
        std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(raw, &sqlite3_finalize);
        if (rc != SQLITE_OK)
            throw StatementFailure{messageFor(index, failureOf(m_db, rc), seen), std::make_exception_ptr(failureOf(m_db, rc))};
        if (tail && !QByteArray(tail).trimmed().isEmpty() && QByteArray(tail).trimmed() != ";")
            throw Refusal{QStringLiteral("holds more than one statement")};
        if (!statement)
            return; // white space or a comment: nothing to do
        if (sqlite3_column_count(statement.get()) > 0)
            throw Refusal{QStringLiteral("returns rows instead of changing the content")};
        if (!seen.wrote)
            throw Refusal{QStringLiteral("does not change the encyclopedia's content")};
        if (sqlite3_bind_parameter_count(statement.get()) > 0)
            throw Refusal{QStringLiteral("leaves values out")};
        while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            throw StatementFailure{messageFor(index, failureOf(m_db, rc), seen), std::make_exception_ptr(failureOf(m_db, rc))};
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
        const qint64 pageSize = std::max<qint64>(512, size.rows.value(0).value(QStringLiteral("page_size")).toLongLong());
        const qint64 restoreMax = previousMax.rows.value(0).value(QStringLiteral("max_page_count")).toLongLong();
        const qint64 allowedMax = pageCount + std::max<qint64>(1, m_limits.growthBytes / pageSize);
        const LocalDbSqliteImpl::Outcome capped =
            runStatement(m_db, QStringLiteral("PRAGMA max_page_count = %1").arg(allowedMax), {});
        if (capped.failure)
            return fail(QStringLiteral("Unknown error"), capped.failure);

        Seen seen;
        const int previousLength = sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, static_cast<int>(std::min<qint64>(
                                                                               m_limits.valueBytes, 0x7fffffff)));
        // Everything set above is put back whatever happens below.
        auto restore = [&] {
            sqlite3_set_authorizer(m_db, nullptr, nullptr);
            sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
            sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, previousLength);
            const LocalDbSqliteImpl::Outcome back =
                runStatement(m_db, QStringLiteral("PRAGMA max_page_count = %1").arg(restoreMax), {});
            if (back.failure)
                logError(QStringLiteral("Error in %1: the page limit was not restored").arg(where), back.failure);
        };

        const LocalDbSqliteImpl::Outcome begun = runStatement(m_db, QStringLiteral("BEGIN IMMEDIATE"), {});
        if (begun.failure) {
            restore();
            return fail(QStringLiteral("The update could not start: %1").arg(errorText(begun.failure)), begun.failure);
        }
        seen.deadline = Clock::now() + m_limits.time;
        sqlite3_progress_handler(m_db, 1000, &checkDeadline, &seen);
        if (ContentUpdateOutcome before = runHook(m_hook.before); before.failure) {
            sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
            rollBack(m_db, where);
            restore();
            return before;
        }
        if (sqlite3_set_authorizer(m_db, &authorize, &seen) != SQLITE_OK) {
            rollBack(m_db, where);
            restore();
            return fail(QStringLiteral("Unknown error"), logged(QStringLiteral("the update authorizer could not be set")));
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
            outcome = runHook(m_hook.after);
        if (!outcome.failure) {
            const LocalDbSqliteImpl::Outcome key = runStatement(
                m_db, QStringLiteral("UPDATE xenon_config SET val = ? WHERE key = 'updatekey'"), QVariantList() << newKey);
            if (key.failure)
                outcome = fail(QStringLiteral("The update could not be stored: %1").arg(errorText(key.failure)), key.failure);
        }
        if (!outcome.failure) {
            const LocalDbSqliteImpl::Outcome committed = runStatement(m_db, QStringLiteral("COMMIT"), {});
            if (committed.failure) {
                QString message = QStringLiteral("The update could not be stored: %1").arg(errorText(committed.failure));
                try {
                    std::rethrow_exception(committed.failure);
                } catch (const DatabaseException &e) {
                    if ((e.resultCode() & 0xff) == SQLITE_FULL)
                        message = tooMuchGrowth();
                    else if ((e.resultCode() & 0xff) == SQLITE_INTERRUPT && seen.timedOut)
                        message = tooLong();
                } catch (...) {
                }
                outcome = fail(message, committed.failure);
            }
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
                                      const ContentUpdateHook &hook)
{
    if (!db)
        return {std::make_exception_ptr(DatabaseException(QStringLiteral("database_closed"), 0, DatabaseException::Kind::closed)),
                QStringLiteral("Database is closed")};
    return UpdateRun(db, statements, limits, hook).run(newKey, progress);
}

} // namespace qly
