// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "sqlite_statements.h"
#include "sparse_tokenizer.h"
#include "reader_text.h"
#include "app/utils/logger.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <memory>
#include <vector>

namespace qly {

DatabaseException failureOf(sqlite3 *db, int rc)
{
    int code = db ? sqlite3_extended_errcode(db) : rc;
    // A write or sync the system refused for want of space is a full disk, whichever call met it.
    if (db && (code & 0xff) == SQLITE_IOERR &&
        (sqlite3_system_errno(db) == ENOSPC
#ifdef EDQUOT
         || sqlite3_system_errno(db) == EDQUOT
#endif
         ))
        code = SQLITE_FULL;
    // A file SQLite could not open (a temporary file, an attached database, a journal) is the
    // "Open failed" of the error mapping, whatever statement met it.
    const auto kind = (code & 0xff) == SQLITE_CANTOPEN ? DatabaseException::Kind::openFailed
                                                       : DatabaseException::Kind::statement;
    return DatabaseException(QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)), code, kind);
}

namespace {

// `index` counts from 1, as SQLite's parameters do. The variant's own type picks the SQLite type:
// the string "5" is bound as text, the int 5 as an integer.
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
        // SQLITE_TRANSIENT makes SQLite take a copy now; `bytes` is gone at the end of this block,
        // before the statement is stepped.
        return sqlite3_bind_blob64(statement, index, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()),
                                   SQLITE_TRANSIENT);
    }
    default: {
        // Types without a case of their own are stored as the text QVariant makes of them, which
        // is empty for a type that has no text form.
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text64(statement, index, text.constData(), static_cast<sqlite3_uint64>(text.size()),
                                   SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

// SQLite types each value, not each column, so the same column can yield different types in
// different rows.
QVariant columnValue(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_TEXT:
        // The explicit byte count keeps what follows a NUL inside the text.
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                                 sqlite3_column_bytes(statement, column));
    case SQLITE_BLOB:
        // The bytes are copied, since SQLite's pointer does not outlive the next step. An empty
        // blob comes as a null pointer with size 0, which gives an empty array.
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, column)),
                          sqlite3_column_bytes(statement, column));
    default:
        // SQL NULL becomes an invalid variant, which bindOne turns back into NULL.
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
    // A failed prepare leaves `statement` null, so throwing before the guard exists leaks nothing.
    if (rc != SQLITE_OK)
        throw failureOf(db, rc);
    StatementGuard guard(statement, &sqlite3_finalize);
    // SQLite compiles the first statement and points `tail` at the rest. "SELECT 1; SELECT 2"
    // leaves " SELECT 2" and is refused before anything has run; so is a comment after the
    // semicolon.
    if (tail && !QByteArray(tail).trimmed().isEmpty() && QByteArray(tail).trimmed() != ";")
        throw DatabaseException(QStringLiteral("only one statement can run at a time"), SQLITE_MISUSE);
    return guard;
}

} // namespace

void bindAll(sqlite3 *db, sqlite3_stmt *statement, const QVariantList &arguments)
{
    // This is the highest parameter number, not the count of question marks: a statement that uses
    // ?1 twice takes one value.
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

namespace {

// Independent of the locale. Bytes above 127 pass unchanged, so the parts of a longer UTF-8
// character are left alone.
unsigned char foldAscii(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// Where `text` first holds the folded `pattern` (n >= 1 bytes, ASCII letters in lower case) with
// its letters in either case, or null.
const unsigned char *holdsFolded(const unsigned char *text, std::size_t size, const unsigned char *pattern,
                                 std::size_t n)
{
    if (size < n)
        return nullptr;
    auto matchesAt = [&](std::size_t at) {
        for (std::size_t i = 0; i < n; ++i)
            if (foldAscii(text[at + i]) != pattern[i])
                return false;
        return true;
    };
    std::size_t at = 0;
#ifdef __SSE2__
    // Sixteen places at a time: those where the pattern's first and last bytes both match are
    // compared in full. A letter matches in either case through its lower-case bit (x | 0x20 is
    // a lower-case letter only for that letter in either case).
    const auto isLetter = [](unsigned char c) { return c >= 'a' && c <= 'z'; };
    const __m128i first = _mm_set1_epi8(static_cast<char>(pattern[0]));
    const __m128i last = _mm_set1_epi8(static_cast<char>(pattern[n - 1]));
    const __m128i firstCase = _mm_set1_epi8(isLetter(pattern[0]) ? 0x20 : 0);
    const __m128i lastCase = _mm_set1_epi8(isLetter(pattern[n - 1]) ? 0x20 : 0);
    for (; at + n - 1 + 16 <= size; at += 16) {
        const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at)), firstCase);
        const __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at + n - 1)), lastCase);
        unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        while (mask) {
            if (const std::size_t found = at + static_cast<std::size_t>(__builtin_ctz(mask)); matchesAt(found))
                return text + found;
            mask &= mask - 1;
        }
    }
#endif
    for (; at + n <= size; ++at)
        if (matchesAt(at))
            return text + at;
    return nullptr;
}

// The folded needle of holds_text() and topic_holds_text(), or false after setting the error.
bool foldedNeedle(sqlite3_context *context, sqlite3_value *value, std::vector<unsigned char> &pattern)
{
    const auto *needle = sqlite3_value_text(value);
    const int needleBytes = sqlite3_value_bytes(value);
    if (!needle) {
        sqlite3_result_error_nomem(context);
        return false;
    }
    pattern.assign(needle, needle + needleBytes);
    for (unsigned char &c : pattern) {
        if (c == 0 || c > 127) {
            sqlite3_result_error(context, "holds_text() takes a needle of ASCII characters 1 to 127", -1);
            return false;
        }
        c = foldAscii(c);
    }
    return true;
}

// The answer for a whole text (none when `text` is null) and a folded needle.
void resultHolds(sqlite3_context *context, const unsigned char *text, std::size_t size,
                 const std::vector<unsigned char> &pattern)
{
    if (pattern.empty())
        return sqlite3_result_int(context, 1);
    const unsigned char *at = text ? holdsFolded(text, size, pattern.data(), pattern.size()) : nullptr;
    // LIKE reads up to the first NUL: a match after one is none (the first match is found first).
    sqlite3_result_int(context, at && !std::memchr(text, 0, std::size_t(at - text)) ? 1 : 0);
}

void holdsText(sqlite3_context *context, int, sqlite3_value **values)
{
    if (sqlite3_value_type(values[0]) == SQLITE_NULL || sqlite3_value_type(values[1]) == SQLITE_NULL)
        return; // NULL, as LIKE answers
    std::vector<unsigned char> pattern;
    if (!foldedNeedle(context, values[1], pattern))
        return;
    // A text stored as UTF-8 is read as it lies, without the terminating copy a text in C's
    // sense takes.
    const bool storedAsUtf8 = *static_cast<const bool *>(sqlite3_user_data(context));
    const auto *text = storedAsUtf8 ? static_cast<const unsigned char *>(sqlite3_value_blob(values[0]))
                                    : sqlite3_value_text(values[0]);
    const std::size_t size = std::size_t(sqlite3_value_bytes(values[0]));
    if (!text && size > 0)
        return sqlite3_result_error_nomem(context);
    resultHolds(context, text, size, pattern);
}

// One handle on the topics' bodies for the whole statement (kept with its constant needle), moved
// from topic to topic: opening one costs a statement of its own.
struct BodyReader {
    sqlite3_blob *blob = nullptr;
    std::vector<unsigned char> buffer; // one page and the end of the one before it, reused
    ~BodyReader()
    {
        if (blob)
            sqlite3_blob_close(blob);
    }
};

void failWith(sqlite3_context *context, sqlite3 *db, int rc)
{
    sqlite3_result_error(context, sqlite3_errmsg(db), -1);
    sqlite3_result_error_code(context, rc);
}

// topic_holds_text() for a body that is not read as it lies: a number, or any text of a file
// stored in UTF-16.
void topicHoldsConverted(sqlite3_context *context, sqlite3_int64 id, const std::vector<unsigned char> &pattern)
{
    sqlite3 *db = sqlite3_context_db_handle(context);
    sqlite3_stmt *statement = nullptr;
    if (const int rc = sqlite3_prepare_v2(db, "SELECT body FROM main.xenon_data WHERE id = ?1", -1, &statement, nullptr);
        rc != SQLITE_OK)
        return failWith(context, db, rc);
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> owned(statement, &sqlite3_finalize);
    sqlite3_bind_int64(statement, 1, id);
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE || (rc == SQLITE_ROW && sqlite3_column_type(statement, 0) == SQLITE_NULL))
        return; // NULL, as LIKE answers
    if (rc != SQLITE_ROW)
        return failWith(context, db, rc);
    const auto *text = sqlite3_column_text(statement, 0);
    const std::size_t size = std::size_t(sqlite3_column_bytes(statement, 0));
    if (!text)
        return sqlite3_result_error_nomem(context);
    resultHolds(context, text, size, pattern);
}

void topicHoldsText(sqlite3_context *context, int, sqlite3_value **values)
{
    if (sqlite3_value_type(values[0]) == SQLITE_NULL || sqlite3_value_type(values[1]) == SQLITE_NULL)
        return; // NULL, as LIKE answers
    std::vector<unsigned char> pattern;
    if (!foldedNeedle(context, values[1], pattern))
        return;
    const sqlite3_int64 id = sqlite3_value_int64(values[0]);
    // The body's type, which SQLite tells without reading the body: LIKE finds nothing in a blob.
    const auto *type = reinterpret_cast<const char *>(sqlite3_value_text(values[2]));
    if (type && qstrcmp(type, "blob") == 0)
        return sqlite3_result_int(context, 0);
    if (type && qstrcmp(type, "null") == 0)
        return;
    const bool storedAsUtf8 = *static_cast<const bool *>(sqlite3_user_data(context));
    if (!storedAsUtf8 || !type || qstrcmp(type, "text") != 0)
        return topicHoldsConverted(context, id, pattern);
    auto *reader = static_cast<BodyReader *>(sqlite3_get_auxdata(context, 1));
    std::unique_ptr<BodyReader> ownReader; // when the statement cannot keep one
    if (!reader) {
        sqlite3_set_auxdata(context, 1, new BodyReader, [](void *kept) { delete static_cast<BodyReader *>(kept); });
        reader = static_cast<BodyReader *>(sqlite3_get_auxdata(context, 1));
        if (!reader) {
            ownReader = std::make_unique<BodyReader>();
            reader = ownReader.get();
        }
    }
    sqlite3 *db = sqlite3_context_db_handle(context);
    int rc = reader->blob ? sqlite3_blob_reopen(reader->blob, id)
                          : sqlite3_blob_open(db, "main", "xenon_data", "body", id, 0, &reader->blob);
    if (rc != SQLITE_OK) {
        // No topic of that id, or a handle that a failed move left unusable: read as LIKE reads.
        if (reader->blob)
            sqlite3_blob_close(reader->blob);
        reader->blob = nullptr;
        return topicHoldsConverted(context, id, pattern);
    }
    if (pattern.empty())
        return sqlite3_result_int(context, 1);
    // A page's worth at a time, each searched with the end of the one before that a match may
    // start in: a body that holds the needle is read only up to it.
    constexpr int piece = 4096;
    const std::size_t overlap = pattern.size() - 1;
    std::vector<unsigned char> &buffer = reader->buffer;
    if (buffer.size() < overlap + piece)
        buffer.resize(overlap + piece);
    const int total = sqlite3_blob_bytes(reader->blob);
    std::size_t kept = 0;
    for (int offset = 0; offset < total;) {
        const int take = std::min(piece, total - offset);
        if (rc = sqlite3_blob_read(reader->blob, buffer.data() + kept, take, offset); rc != SQLITE_OK)
            return failWith(context, db, rc);
        // LIKE reads up to the first NUL: a match after one is none.
        const auto *nul = static_cast<const unsigned char *>(std::memchr(buffer.data() + kept, 0, std::size_t(take)));
        const std::size_t size = kept + std::size_t(take);
        const std::size_t searched = nul ? std::size_t(nul - buffer.data()) : size;
        if (holdsFolded(buffer.data(), searched, pattern.data(), pattern.size()))
            return sqlite3_result_int(context, 1);
        if (nul)
            break;
        offset += take;
        kept = std::min(overlap, size);
        std::memmove(buffer.data(), buffer.data() + size - kept, kept);
    }
    sqlite3_result_int(context, 0);
}

std::string_view textOf(sqlite3_value *value)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    return text ? std::string_view(text, std::size_t(sqlite3_value_bytes(value))) : std::string_view();
}

void searchTermsOf(sqlite3_context *context, int, sqlite3_value **values)
{
    if (sqlite3_value_type(values[0]) == SQLITE_NULL)
        return;
    const std::string terms = searchTerms(textOf(values[0]));
    sqlite3_result_text(context, terms.data(), int(terms.size()), SQLITE_TRANSIENT);
}

void searchSnippet(sqlite3_context *context, int, sqlite3_value **values)
{
    if (sqlite3_value_type(values[0]) == SQLITE_NULL)
        return;
    std::vector<std::string> words;
    const std::string_view joined = textOf(values[2]);
    for (std::size_t at = 0; at < joined.size();) {
        const std::size_t end = std::min(joined.find(' ', at), joined.size());
        if (end > at)
            words.emplace_back(joined.substr(at, end - at));
        at = end + 1;
    }
    const std::string snippet = snippetOf(textOf(values[0]), textOf(values[1]), words);
    sqlite3_result_text(context, snippet.data(), int(snippet.size()), SQLITE_TRANSIENT);
}

void spellingMatch(sqlite3_context *context, int, sqlite3_value **values)
{
    if (sqlite3_value_type(values[0]) == SQLITE_NULL || sqlite3_value_type(values[1]) == SQLITE_NULL)
        return;
    const auto [distance, piece] = nearestSpelling(textOf(values[0]), textOf(values[1]), sqlite3_value_int(values[2]));
    if (distance < 0)
        return;
    const std::string answer = std::to_string(distance) + '\t' + piece;
    sqlite3_result_text(context, answer.data(), int(answer.size()), SQLITE_TRANSIENT);
}

} // namespace

bool addOwnFunctions(sqlite3 *db)
{
    bool utf8 = false;
    sqlite3_stmt *encoding = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA encoding", -1, &encoding, nullptr) == SQLITE_OK &&
        sqlite3_step(encoding) == SQLITE_ROW)
        utf8 = qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(encoding, 0)), "UTF-8") == 0;
    sqlite3_finalize(encoding);
    static const bool asUtf8 = true;
    static const bool converted = false;
    void *stored = const_cast<bool *>(utf8 ? &asUtf8 : &converted);
    return sqlite3_create_function_v2(db, "holds_text", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                      stored, &holdsText, nullptr, nullptr, nullptr) == SQLITE_OK &&
           // Reads a table: neither deterministic nor for the schema's use.
           sqlite3_create_function_v2(db, "topic_holds_text", 3, SQLITE_UTF8 | SQLITE_DIRECTONLY, stored,
                                      &topicHoldsText, nullptr, nullptr, nullptr) == SQLITE_OK &&
           // The search index's triggers call it: innocuous, as the schema's functions must be.
           sqlite3_create_function_v2(db, "search_terms", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                      nullptr, &searchTermsOf, nullptr, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(db, "search_snippet", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                      nullptr, &searchSnippet, nullptr, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(db, "spelling_match", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                      nullptr, &spellingMatch, nullptr, nullptr, nullptr) == SQLITE_OK &&
           // The search index's tables are read through it.
           addSparseTokenizer(db);
}

LocalDbSqliteImpl::Outcome runStatement(sqlite3 *db, const QString &sql, const QVariantList &arguments, bool asTable)
{
    LocalDbSqliteImpl::Outcome outcome;
    try {
        if (!db)
            throw DatabaseException(QStringLiteral("database_closed"), 0, DatabaseException::Kind::closed);
        StatementGuard statement = prepareOne(db, sql);
        if (!statement) {
            if (!arguments.isEmpty())
                throw DatabaseException(
                    QStringLiteral("the statement takes 0 values but %1 were given").arg(arguments.size()),
                    SQLITE_RANGE);
            return outcome; // white space or a comment
        }
        bindAll(db, statement.get(), arguments);
        int rc = SQLITE_OK;
        QStringList names;
        if (asTable)
            outcome.table.columns = sqlite3_column_count(statement.get());
        while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
            if (asTable) {
                for (int c = 0; c < outcome.table.columns; ++c)
                    outcome.table.values.append(columnValue(statement.get(), c));
                continue;
            }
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
        // Autocommit is off exactly while a transaction is open. It is asked again before the
        // second attempt, as the first may have ended the transaction despite its error.
        if (sqlite3_get_autocommit(db))
            return; // no transaction is open (any more)
        char *message = nullptr;
        const int rc = sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, &message);
        if (rc == SQLITE_OK) {
            sqlite3_free(message);
            return;
        }
        // Copied before the message it may come from is freed.
        const QString reason = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
        logError(QStringLiteral("ROLLBACK failed in %1 (attempt %2): %3").arg(where).arg(attempt).arg(reason));
    }
}

namespace {

// Lives just as long as the work in runInTransaction, which must not keep a reference to it. A
// failed statement throws; unless the work catches that, the whole transaction is rolled back.
class WorkerTransaction final : public DbTransaction {
public:
    explicit WorkerTransaction(sqlite3 *db) : m_db(db) {}

    DbRows query(const QString &sql, const QVariantList &arguments) override
    {
        LocalDbSqliteImpl::Outcome outcome = runStatement(m_db, sql, arguments);
        if (outcome.failure)
            std::rethrow_exception(outcome.failure);
        // A member of a local is not moved by a plain return; without std::move the rows would be
        // copied.
        return std::move(outcome.rows);
    }
    // Rows the statement yields, as with RETURNING, are read and dropped.
    int execute(const QString &sql, const QVariantList &arguments) override
    {
        LocalDbSqliteImpl::Outcome outcome = runStatement(m_db, sql, arguments);
        if (outcome.failure)
            std::rethrow_exception(outcome.failure);
        // Kept here so that a later query or a failed statement leaves it as it was; it is 0 until
        // an execute succeeds.
        m_lastInsertId = outcome.lastInsertId;
        return outcome.changes;
    }
    qint64 lastInsertId() const override { return m_lastInsertId; }

private:
    sqlite3 *m_db;
    qint64 m_lastInsertId = 0;
};

} // namespace

std::unique_ptr<DbTransaction> transactionOn(sqlite3 *db)
{
    return std::make_unique<WorkerTransaction>(db);
}

std::exception_ptr runInTransaction(sqlite3 *db, const QString &where, const std::function<bool(DbTransaction &)> &work)
{
    if (!db)
        return std::make_exception_ptr(
            DatabaseException(QStringLiteral("database_closed"), 0, DatabaseException::Kind::closed));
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
