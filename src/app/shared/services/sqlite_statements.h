// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

// What runs on the database's own thread: one statement, and the transactions around work. None
// of this may be called from anywhere else; the connection belongs to that thread.

#include "local_db_p.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <exception>
#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace qly {

// SQLite's failure of the last call on `db` (or of `rc` alone without a connection).
DatabaseException failureOf(sqlite3 *db, int rc);

// Binds every value of `arguments`; a value SQLite does not take fails with its message.
void bindAll(sqlite3 *db, sqlite3_stmt *statement, const QVariantList &arguments);

// The names of the statement's result columns.
QStringList columnNames(sqlite3_stmt *statement);

// The current row of `statement`, column name (from `columnNames`) to value.
DbRow rowOf(sqlite3_stmt *statement, const QStringList &names);

// Runs one statement with its values; its failure travels in the outcome. Its rows are given as
// maps, or as a table when `asTable`.
LocalDbSqliteImpl::Outcome runStatement(sqlite3 *db, const QString &sql, const QVariantList &arguments,
                                        bool asTable = false);

// Adds the program's own SQL functions to a connection:
//   holds_text(text, needle): whether `text` holds the ASCII `needle` (1 to 127 only), ASCII
//   letters compared without case. For such a needle it answers exactly what
//   `text LIKE '%' || needle || '%'` answers (LIKE reads a text up to its first NUL, and so does
//   it), only without LIKE's character-by-character decoding. NULL when either is NULL; an error
//   for any other needle.
//   topic_holds_text(id, needle, typeof(body)): what holds_text(body, needle) answers of the topic
//   `id` of xenon_data, with LIKE's answer for a body that is not text (none in a blob), reading
//   a body stored as UTF-8 a piece at a time only up to its first match (the type is passed in
//   because SQLite tells it without reading the body).
//   search_terms(html): what the search's word index holds of a body or title (searchTerms() of
//   reader_text.h); NULL for NULL. The index's triggers call it, so every connection that
//   changes the topics of a file holding the index needs it.
//   search_snippet(html, phrase, words): the line of the body that shows why it matched
//   (snippetOf() of reader_text.h), `words` the query's words joined by blanks.
//   spelling_match(text, word, most): nearestSpelling() of reader_text.h as "distance<tab>piece",
//   NULL when farther than `most`.
// And the FTS5 tokenizer "sparse" (sparse_tokenizer.h), which the search index's tables use.
bool addOwnFunctions(sqlite3 *db);

// Ends an open transaction without keeping it. SQLite may already have rolled it back on its
// own (a full disk, an interrupt); a ROLLBACK that fails is logged and tried once more, so the
// connection is never left inside a transaction that nobody will end.
void rollBack(sqlite3 *db, const QString &where);

// The connection as work inside a transaction sees it; the transaction itself is the caller's.
std::unique_ptr<DbTransaction> transactionOn(sqlite3 *db);

// Runs `work` inside BEGIN IMMEDIATE ... COMMIT; rolls back when it returns false, and yields the
// failure when anything throws or the commit fails.
std::exception_ptr runInTransaction(sqlite3 *db, const QString &where, const std::function<bool(DbTransaction &)> &work);

} // namespace qly
