#include "sqlite_statements.h"
#include "app/utils/logger.h"

#include <sqlite3.h>

#include <memory>

namespace qly {

DatabaseException failureOf(sqlite3 *db, int rc)
{
    return DatabaseException(QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)),
                             db ? sqlite3_extended_errcode(db) : rc);
}

namespace {

int bindOne(sqlite3_stmt *statement, int index, const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return sqlite3_bind_null(statement, index);
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(statement, index, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob64(statement, index, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()),
                                   SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text64(statement, index, text.constData(), static_cast<sqlite3_uint64>(text.size()),
                                   SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

QVariant columnValue(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                                 sqlite3_column_bytes(statement, column));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, column)),
                          sqlite3_column_bytes(statement, column));
    default:
        return QVariant();
    }
}

using StatementGuard = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

// Prepares exactly one statement; null for white space or a comment alone.
StatementGuard prepareOne(sqlite3 *db, const QString &sql)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *statement = nullptr;
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &statement, &tail);
    if (rc != SQLITE_OK)
        throw failureOf(db, rc);
    StatementGuard guard(statement, &sqlite3_finalize);
    if (tail && !QByteArray(tail).trimmed().isEmpty() && QByteArray(tail).trimmed() != ";")
        throw DatabaseException(QStringLiteral("only one statement can run at a time"), SQLITE_MISUSE);
    return guard;
}

} // namespace

void bindAll(sqlite3 *db, sqlite3_stmt *statement, const QVariantList &arguments)
{
    const int parameters = sqlite3_bind_parameter_count(statement);
    if (parameters != arguments.size())
        throw DatabaseException(
            QStringLiteral("the statement takes %1 values but %2 were given").arg(parameters).arg(arguments.size()),
            SQLITE_RANGE);
    // A value that does not bind (too big, out of memory) must not leave a NULL in its place: an
    // UPDATE would then wipe what it meant to write.
    for (int i = 0; i < parameters; ++i)
        if (const int rc = bindOne(statement, i + 1, arguments[i]); rc != SQLITE_OK)
            throw failureOf(db, rc);
}

QStringList columnNames(sqlite3_stmt *statement)
{
    QStringList names;
    const int columns = sqlite3_column_count(statement);
    names.reserve(columns);
    for (int c = 0; c < columns; ++c)
        names << QString::fromUtf8(sqlite3_column_name(statement, c));
    return names;
}

DbRow rowOf(sqlite3_stmt *statement, const QStringList &names)
{
    DbRow row;
    for (int c = 0; c < names.size(); ++c)
        row.insert(names[c], columnValue(statement, c)); // the names are shared by every row
    return row;
}

LocalDbSqliteImpl::Outcome runStatement(sqlite3 *db, const QString &sql, const QVariantList &arguments)
{
    LocalDbSqliteImpl::Outcome outcome;
    try {
        if (!db)
            throw DatabaseException(QStringLiteral("database_closed"), 0, DatabaseException::Kind::closed);
        StatementGuard statement = prepareOne(db, sql);
        if (!statement) {
            if (!arguments.isEmpty())
                throw DatabaseException(QStringLiteral("the statement takes 0 values but %1 were given").arg(arguments.size()),
                                        SQLITE_RANGE);
            return outcome; // white space or a comment
        }
        bindAll(db, statement.get(), arguments);
        int rc = SQLITE_OK;
        QStringList names;
        while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
            if (names.isEmpty())
                names = columnNames(statement.get());
            outcome.rows.push_back(rowOf(statement.get(), names));
        }
        if (rc != SQLITE_DONE)
            throw failureOf(db, rc);
        outcome.lastInsertId = sqlite3_last_insert_rowid(db);
        outcome.changes = sqlite3_changes(db);
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    return outcome;
}

void rollBack(sqlite3 *db, const QString &where)
{
    for (int attempt = 1; attempt <= 2; ++attempt) {
        if (sqlite3_get_autocommit(db))
            return; // no transaction is open (any more)
        char *message = nullptr;
        const int rc = sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, &message);
        if (rc == SQLITE_OK) {
            sqlite3_free(message);
            return;
        }
        const QString reason = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
        logError(QStringLiteral("ROLLBACK failed in %1 (attempt %2): %3").arg(where).arg(attempt).arg(reason));
    }
}

namespace {

class WorkerTransaction final : public DbTransaction {
public:
    explicit WorkerTransaction(sqlite3 *db) : m_db(db) {}

    DbRows query(const QString &sql, const QVariantList &arguments) override
    {
        LocalDbSqliteImpl::Outcome outcome = runStatement(m_db, sql, arguments);
        if (outcome.failure)
            std::rethrow_exception(outcome.failure);
        return std::move(outcome.rows);
    }
    int execute(const QString &sql, const QVariantList &arguments) override
    {
        LocalDbSqliteImpl::Outcome outcome = runStatement(m_db, sql, arguments);
        if (outcome.failure)
            std::rethrow_exception(outcome.failure);
        m_lastInsertId = outcome.lastInsertId;
        return outcome.changes;
    }
    qint64 lastInsertId() const override { return m_lastInsertId; }

private:
    sqlite3 *m_db;
    qint64 m_lastInsertId = 0;
};

} // namespace

std::exception_ptr runInTransaction(sqlite3 *db, const QString &where, const std::function<bool(DbTransaction &)> &work)
{
    if (!db)
        return std::make_exception_ptr(DatabaseException(QStringLiteral("database_closed"), 0, DatabaseException::Kind::closed));
    const LocalDbSqliteImpl::Outcome begun = runStatement(db, QStringLiteral("BEGIN IMMEDIATE"), {});
    if (begun.failure)
        return begun.failure;
    try {
        WorkerTransaction transaction(db);
        if (!work(transaction)) {
            rollBack(db, where);
            return {};
        }
        const LocalDbSqliteImpl::Outcome committed = runStatement(db, QStringLiteral("COMMIT"), {});
        if (committed.failure)
            std::rethrow_exception(committed.failure);
        return {};
    } catch (...) {
        rollBack(db, where);
        return std::current_exception();
    }
}

} // namespace qly
