// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

// The SQLite implementation of the content database: for the code that makes it (its provider,
// the update and statement helpers) and for tests. Everything else sees only local_db.h.

#include "local_db.h"

#include <QThreadPool>

#include <atomic>
#include <mutex>

struct sqlite3;

namespace qly {

class PlatformUtils;

// SQLite in-process (or through the host's plug-in on macOS). One connection, owned by one worker
// thread; statements run one at a time in the order they were issued. Always owned by a
// shared_ptr: a running statement keeps the connection's owner alive.
class LocalDbSqliteImpl final : public LocalDb, public std::enable_shared_from_this<LocalDbSqliteImpl> {
public:
    struct Options {
        std::shared_ptr<PlatformUtils> platformUtils;
        // The base folder under which "QLY/radon0.12" lives.
        std::function<QString()> baseFolder;
        std::function<QCoro::Task<int>()> buildNumber;
        std::function<QCoro::Task<QByteArray>()> loadAsset;
        // Opens the file through the host's plug-in; used when the platform asks for it.
        std::function<sqlite3 *(const QString &path, QString *error)> openWithPlugin;
        // Told once, on the thread that asked, when a statement finds the file damaged: the reader
        // is to hear that the next start restores it, whatever view met the damage.
        std::function<void(const QString &message)> damageFound;
        // Puts the reader's marks back onto the bodies of a restored file; without it a restore
        // keeps the marks' rows only.
        MarkCarrier carryMarks;
    };

    explicit LocalDbSqliteImpl(Options options);
    ~LocalDbSqliteImpl() override;
    Q_DISABLE_COPY_MOVE(LocalDbSqliteImpl)

    static QString className() { return QStringLiteral("LocalDbSqliteImpl"); }
    static QStringList requiredTables();

    QCoro::Task<> init() override;
    QCoro::Task<DbRows> rawQuery(QString sql, QVariantList arguments = {}) override;
    QCoro::Task<DbTable> rawTable(QString sql, QVariantList arguments = {}) override;
    QCoro::Task<DbRows> getRows(LocalDbTableNames table, QString where, QVariantList arguments) override;
    QCoro::Task<qint64> insert(LocalDbTableNames table, QVariantMap record) override;
    QCoro::Task<int> remove(LocalDbTableNames table, QString where, QVariantList arguments) override;
    QCoro::Task<> runUpdate(QStringList statements, QString newKey,
                            std::function<void(int position, int total)> progress, UpdateLimits limits = {},
                            ContentUpdateHook hook = {}) override;
    QCoro::Task<> transaction(QString name, std::function<bool(DbTransaction &)> work) override;

    // The program is closing: a content update that runs stops now and is rolled back, and none
    // starts after. Told at the application's quit and by the destructor, so that closing the
    // window never waits for an update to end. Any thread.
    void stopUpdates();

    // Where the file is, once init has run.
    const QString &path() const { return m_path; }
    // Whether init read every page of the file, or (for a file this program closed cleanly and
    // nothing changed since) only its header and schema.
    bool checkedWhole() const { return m_checkedWhole; }
    QString startNotice() const override { return m_startNotice; }

    // The result of one statement on the worker.
    struct Outcome {
        DbRows rows;
        DbTable table; // the rows instead, when asked for as a table
        qint64 lastInsertId = 0;
        int changes = 0;
        std::exception_ptr failure;
    };

private:
    // Runs the statement on the worker and maps its failure for the user.
    QCoro::Task<Outcome> runOnDb(QString name, QString sql, QVariantList arguments, bool asTable = false);
    QCoro::Task<Outcome> execute(QString sql, QVariantList arguments, bool asTable);
    // The connection the host's plug-in opens, when the platform asks for one; else null.
    sqlite3 *openWithPlugin(const QString &path);
    // A statement found the file damaged: the next start restores it.
    void noteFailure(const DatabaseException &failure);

    Options m_options;
    QString m_path;
    bool m_checkedWhole = false;
    bool m_damaged = false;
    QString m_startNotice;
    sqlite3 *m_db = nullptr;
    // stopUpdates() interrupts the connection only while an update runs on it: an ordinary
    // statement (a note being saved as the window closes) runs to its end.
    std::mutex m_updateLock;
    bool m_updating = false;            // under m_updateLock
    std::atomic<bool> m_closing{false}; // read by the running update between its steps
    QThreadPool m_worker;
    QObject m_quitWatch; // the context of the application's quit signal
};

} // namespace qly
