// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "stored_topic_titles.h"

#include <QStringList>

#include <sqlite3.h>

namespace qly {

namespace {

const char *const readerTables[] = {"xenon_note", "xenon_bookmark"};

QString lastError(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// Whether the statement gives at least one row; `ok` false when it failed.
bool anyRow(sqlite3 *db, const QString &sql, bool *ok)
{
    sqlite3_stmt *statement = nullptr;
    *ok = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK;
    if (!*ok)
        return false;
    const int rc = sqlite3_step(statement);
    *ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
    sqlite3_finalize(statement);
    return rc == SQLITE_ROW;
}

QString exec(sqlite3 *db, const QString &sql)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return {};
    const QString reason = message ? QString::fromUtf8(message) : lastError(db);
    sqlite3_free(message);
    return reason;
}

// The topic's current title, for rows whose topic is there and titled otherwise.
QString refreshSql(const QString &table)
{
    return QStringLiteral("UPDATE %1 SET title = (SELECT xenon_data.title FROM xenon_data WHERE "
                          "xenon_data.id = %1.data_id) "
                          "WHERE EXISTS (SELECT 1 FROM xenon_data WHERE xenon_data.id = %1.data_id "
                          "AND xenon_data.title IS NOT NULL AND xenon_data.title IS NOT %1.title)")
        .arg(table);
}

} // namespace

QString keepStoredTopicTitles(sqlite3 *db)
{
    QStringList missing;
    bool stale = false;
    for (const char *table : readerTables) {
        const QString name = QString::fromLatin1(table);
        bool ok = false;
        const bool has = anyRow(
            db, QStringLiteral("SELECT 1 FROM pragma_table_info('%1') WHERE name = 'title'").arg(name), &ok);
        if (!ok)
            return lastError(db);
        if (!has) {
            missing << name;
            continue;
        }
        stale = stale ||
                anyRow(db,
                       QStringLiteral("SELECT 1 FROM %1 JOIN xenon_data ON xenon_data.id = %1.data_id "
                                      "WHERE xenon_data.title IS NOT NULL AND xenon_data.title IS NOT %1.title LIMIT 1")
                           .arg(name),
                       &ok);
        if (!ok)
            return lastError(db);
    }
    if (missing.isEmpty() && !stale)
        return {};
    if (QString error = exec(db, QStringLiteral("BEGIN IMMEDIATE")); !error.isEmpty())
        return error;
    QString error;
    for (const QString &table : missing)
        if (error.isEmpty())
            error = exec(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN title TEXT").arg(table));
    for (const char *table : readerTables)
        if (error.isEmpty())
            error = exec(db, refreshSql(QString::fromLatin1(table)));
    if (error.isEmpty())
        error = exec(db, QStringLiteral("COMMIT"));
    if (!error.isEmpty() && !sqlite3_get_autocommit(db))
        exec(db, QStringLiteral("ROLLBACK"));
    return error;
}

} // namespace qly
