// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "local_db.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <exception>
#include <functional>

struct sqlite3;

namespace qly {

// How a content update ended: nothing failed, or what to tell the reader and what to log.
struct ContentUpdateOutcome {
    std::exception_ptr failure;
    QString message; // for the reader; empty when nothing failed
};

// Runs a content update on the database's thread: every statement, then the new key, in one
// transaction under the bounds of `limits`; or, on any refusal, failure or bound, nothing.
//
// A statement may only write rows of the content tables (topics, index, references,
// configuration), reading nothing else and calling only the functions that rewriting text needs.
// It may not return rows, hold a second statement, end the transaction, change the schema,
// attach a file or set a pragma. Each is refused before it runs, by its position.
//
// Once `stop` (when given) is set, the update stops before its next statement, and a statement
// running then stops within a thousand steps of SQLite's (sqlite3_interrupt stops it sooner):
// nothing of it is kept.
//
// `hook.before` runs ahead of the statements and `hook.after` behind them, both in the same
// transaction and outside the authorizer; a failure of either fails the update.
ContentUpdateOutcome runContentUpdate(sqlite3 *db, const QStringList &statements, const QString &newKey,
                                      const std::function<void(int, int)> &progress, const UpdateLimits &limits,
                                      const ContentUpdateHook &hook = {}, const std::atomic<bool> *stop = nullptr);

// The positions after which progress is told: each one for up to a thousand statements, else
// every total/1000th and the last.
bool progressDue(int position, int total);

// "64 MB", "512 KB", "2 minutes": the bounds as the reader reads them.
QString readableBytes(qint64 bytes);
QString readableDuration(std::chrono::milliseconds duration);

} // namespace qly
