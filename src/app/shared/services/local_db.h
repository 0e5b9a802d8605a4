// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "database_repair.h"
#include "providers/provider.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "providers/task.h"

#include <chrono>
#include <functional>
#include <stdexcept>

namespace qly {

// The user tables that the generic primitives address.
enum class LocalDbTableNames { annotation, bookmark, note };
QString tableName(LocalDbTableNames table);

using DbRow = QVariantMap; // column name -> qint64, double, QString, QByteArray or null
using DbRows = QList<DbRow>;

// The rows of a statement as one list of values, row after row, each row's values in the
// statement's column order: for statements that name many rows, without a map per row.
struct DbTable {
    qsizetype columns = 0;
    QVariantList values;
    qsizetype rows() const { return columns ? values.size() / columns : 0; }
    const QVariant &at(qsizetype row, qsizetype column) const { return values.at(row * columns + column); }
};

// A failure reported by SQLite.
class DatabaseException final : public std::runtime_error {
public:
    enum class Kind { statement, closed, openFailed };
    DatabaseException(QString message, int resultCode, Kind kind = Kind::statement);

    const QString &message() const { return m_message; }
    // The SQLite result code; 0 when there is none.
    int resultCode() const { return m_resultCode; }
    Kind kind() const { return m_kind; }

private:
    QString m_message;
    int m_resultCode;
    Kind m_kind;
};

// The message for the user of a database failure.
QString mapDatabaseFailure(const DatabaseException &failure);
// What a reader is told when a statement finds the file damaged (the next start restores it).
QString damagedDatabaseMessage();

// The bounds of one content update. What comes from the publisher may be anything, so every
// update is held to a time, a size per value and a growth of the file; crossing one rolls the
// whole update back.
struct UpdateLimits {
    // The whole apply, every statement together. Other queries wait behind an update's
    // transaction, so a runaway statement must give the database back.
    std::chrono::milliseconds time = std::chrono::minutes(2);
    // One text or blob value made by a statement (and one statement's text).
    qint64 valueBytes = qint64(16) << 20;
    // How much larger the file may grow during one update.
    qint64 growthBytes = qint64(512) << 20;
    // The downloaded reply, enforced while it arrives.
    qint64 replyBytes = qint64(64) << 20;
};

// What a piece of work inside a transaction asks of the connection. Runs on the database's
// thread only; every failure throws (a DatabaseException for SQLite's own).
class DbTransaction {
public:
    virtual ~DbTransaction() = default;
    virtual DbRows query(const QString &sql, const QVariantList &arguments = {}) = 0;
    // A statement that changes rows: how many it changed.
    virtual int execute(const QString &sql, const QVariantList &arguments = {}) = 0;
    // The id of the row the last INSERT made.
    virtual qint64 lastInsertId() const = 0;
};

// The program's own work inside a content update's transaction, on the database's thread, with the
// update's authorizer not in force: `before` runs ahead of the publisher's statements, `after`
// once every one of them has run, ahead of the new key and the commit. Whatever either throws
// rolls the whole update back; an AppException's message is the reader's.
struct ContentUpdateHook {
    std::function<void(DbTransaction &)> before;
    std::function<void(DbTransaction &)> after;
};

// The content database: topics, references, the index and the user's own data.
class LocalDb {
public:
    virtual ~LocalDb() = default;

    // Finds the file, copies it from the asset on the first start, checks that it is whole,
    // and opens it. A file that is empty, cut short or damaged (or that a statement found damaged
    // before) is kept aside and restored from the asset with the reader's own rows carried over;
    // startNotice() then says what was kept.
    virtual QCoro::Task<> init() = 0;
    // What the start has to tell the reader about the file, once init has run: what a restore of
    // a damaged file kept and could not read. Empty when there is nothing to tell.
    virtual QString startNotice() const { return {}; }
    // One statement of any kind, every value bound; its rows (none for statements without).
    virtual QCoro::Task<DbRows> rawQuery(QString sql, QVariantList arguments = {}) = 0;
    // The same, its rows as a table.
    virtual QCoro::Task<DbTable> rawTable(QString sql, QVariantList arguments = {}) = 0;
    virtual QCoro::Task<DbRows> getRows(LocalDbTableNames table, QString where, QVariantList arguments) = 0;
    // The new row's id; a conflict is a failure.
    virtual QCoro::Task<qint64> insert(LocalDbTableNames table, QVariantMap record) = 0;
    // How many rows went.
    virtual QCoro::Task<int> remove(LocalDbTableNames table, QString where, QVariantList arguments) = 0;
    // Runs a content update as one transaction: every statement, then the new update key, or
    // nothing at all. A statement may change only the content tables (topics, index, references,
    // configuration); one that would touch the reader's own data, attach a file or change a
    // pragma fails the whole update. `progress` hears (position, total) after each statement.
    // `progress` hears (position, total) after a statement: after every one for up to a thousand
    // statements, else after every total/1000th and the last. Each bound of `limits` crossed, each
    // statement refused and each failure names itself to the reader, and nothing is kept.
    // `hook` does the program's own part in the same transaction.
    virtual QCoro::Task<> runUpdate(QStringList statements, QString newKey,
                                    std::function<void(int position, int total)> progress, UpdateLimits limits = {},
                                    ContentUpdateHook hook = {}) = 0;
    // Runs `work` on the database's thread inside one transaction: committed when it returns true,
    // rolled back when it returns false or throws. Nothing else the program asks of the database falls in between.
    // An AppException from `work` reaches the caller as it is; SQLite's failures are mapped.
    virtual QCoro::Task<> transaction(QString name, std::function<bool(DbTransaction &)> work) = 0;

    // The rows of `table` matching `where`, each made into a record by fromJson.
    template <typename T>
    QCoro::Task<QList<T>> get(LocalDbTableNames table, QString where, QVariantList arguments,
                              std::function<T(const DbRow &)> fromJson)
    {
        const DbRows rows = co_await getRows(table, where, arguments);
        QList<T> records;
        records.reserve(rows.size());
        for (const DbRow &row : rows)
            records.push_back(fromJson(row));
        co_return records;
    }
};

extern const Provider<LocalDb> localDbProvider;
// How a restore of a damaged file puts the reader's marks back onto the restored topics: given by
// the application, which knows how marks are drawn. Empty by default: the marks' rows are kept,
// and the restored topics draw none of them.
extern const Provider<MarkCarrier> markCarrierProvider;

} // namespace qly
