// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "sparse_tokenizer.h"

#include <sqlite3.h>

#include <QStringList>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace qly {

namespace {

// Wraps one of FTS5's tokenizers and drops chosen tokens between it and FTS5, both when text is
// indexed and when a query is read. The table's tokenize argument carries the choice: one function
// writes it, another reads it back, and create() parses the part after the tokenizer's name into a
// Sparse, which FTS5 holds until destroy(). During tokenize() the wrapped tokenizer calls passOn()
// for each token it finds, and passOn() either swallows it or forwards it to FTS5's own callback.
constexpr const char *numbersWord = "numbers";

bool ascii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// An empty text is not a number; without the first test all_of would accept it.
bool digits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One table's tokenizer: the wrapped one and what it leaves out.
struct Sparse {
    fts5_tokenizer wrapped{};
    Fts5Tokenizer *inner = nullptr;
    std::vector<std::string> storage;
    std::unordered_set<std::string_view> leftOut; // views of `storage`
    bool numbers = false;

    // `inner` stays null until the wrapped tokenizer is made, so a create() that stops early
    // deletes nothing it does not have.
    ~Sparse()
    {
        if (inner)
            wrapped.xDelete(inner);
    }
};

struct Pass {
    const Sparse *sparse;
    const char *text;
    void *context;
    int (*token)(void *, int, const char *, int, int, int);
};

// A dropped token answers SQLITE_OK because any other code would end the whole tokenizing. The
// tests for ASCII and digits read the source bytes from `start` to `end`, not the token, since
// folding can turn another character into an ASCII one.
int passOn(void *pass, int flags, const char *token, int length, int start, int end)
{
    const Pass &p = *static_cast<const Pass *>(pass);
    const std::string_view source(p.text + start, std::size_t(end - start));
    if (ascii(source)) {
        if (p.sparse->numbers && digits(source))
            return SQLITE_OK;
        if (p.sparse->leftOut.count(std::string_view(token, std::size_t(length))) > 0)
            return SQLITE_OK;
    }
    return p.token(p.context, flags, token, length, start, end);
}

// Two digits make a byte: "746865" gives "the". An empty word, an odd length or a foreign
// character fails, and `out` may then hold the bytes decoded so far.
bool decodeHex(const char *hex, std::string &out)
{
    const std::size_t size = std::strlen(hex);
    if (size == 0 || size % 2 != 0)
        return false;
    auto value = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    out.clear();
    for (std::size_t i = 0; i < size; i += 2) {
        const int high = value(hex[i]);
        const int low = value(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        out += char(high * 16 + low);
    }
    return true;
}

int create(void *api, const char **arguments, int count, Fts5Tokenizer **made)
{
    fts5_api *fts5 = static_cast<fts5_api *>(api);
    if (count < 1)
        return SQLITE_ERROR;
    auto sparse = std::make_unique<Sparse>();
    void *wrappedContext = nullptr;
    if (int rc = fts5->xFindTokenizer(fts5, arguments[0], &wrappedContext, &sparse->wrapped); rc != SQLITE_OK)
        return rc;
    sparse->storage.reserve(std::size_t(count));
    for (int i = 1; i < count; ++i) {
        // No hex word can be mistaken for this one, as "n" is not a hex digit.
        if (std::strcmp(arguments[i], numbersWord) == 0) {
            sparse->numbers = true;
            continue;
        }
        std::string token;
        if (!decodeHex(arguments[i], token))
            return SQLITE_ERROR;
        sparse->storage.push_back(std::move(token));
    }
    // The views are taken only once `storage` is complete: a short string keeps its characters
    // inside itself, so moving it would leave its view dangling.
    for (const std::string &token : sparse->storage)
        sparse->leftOut.insert(token);
    if (int rc = sparse->wrapped.xCreate(wrappedContext, nullptr, 0, &sparse->inner); rc != SQLITE_OK) {
        sparse->inner = nullptr;
        return rc;
    }
    *made = reinterpret_cast<Fts5Tokenizer *>(sparse.release());
    return SQLITE_OK;
}

void destroy(Fts5Tokenizer *tokenizer)
{
    delete reinterpret_cast<Sparse *>(tokenizer);
}

int tokenize(Fts5Tokenizer *tokenizer, void *context, int flags, const char *text, int length,
             int (*token)(void *, int, const char *, int, int, int))
{
    const Sparse *sparse = reinterpret_cast<const Sparse *>(tokenizer);
    // It can live on the stack, as the wrapped tokenizer makes its callbacks before xTokenize
    // returns.
    Pass pass{sparse, text, context, token};
    return sparse->wrapped.xTokenize(sparse->inner, &pass, flags, text, length, &passOn);
}

fts5_api *fts5Of(sqlite3 *db)
{
    fts5_api *api = nullptr;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &statement, nullptr) != SQLITE_OK)
        return nullptr;
    // FTS5 hands out its API by writing it through this typed pointer when the statement is
    // stepped; if that fails, `api` stays null.
    sqlite3_bind_pointer(statement, 1, &api, "fts5_api_ptr", nullptr);
    sqlite3_step(statement);
    sqlite3_finalize(statement);
    return api;
}

} // namespace

QString sparseTokenizeArgument(const QString &tokenizer, const LeftOutTokens &leftOut)
{
    QStringList tokens;
    for (const QString &token : leftOut.tokens)
        tokens << QString::fromLatin1(token.toUtf8().toHex());
    // A QSet has no fixed order. Leaving out "the" and numbers from trigram gives "sparse trigram
    // numbers 746865".
    tokens.sort();
    QStringList words{QStringLiteral("sparse"), tokenizer};
    if (leftOut.numbers)
        words << QString::fromLatin1(numbersWord);
    return (words + tokens).join(QLatin1Char(' '));
}

LeftOutTokens leftOutTokensOf(const QString &argument)
{
    const QStringList words = argument.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    LeftOutTokens leftOut;
    if (words.size() < 2 || words.first() != QLatin1String("sparse"))
        return leftOut;
    // The first two words are "sparse" and the wrapped tokenizer. A word that is not hex is
    // skipped here, while create() refuses it.
    for (qsizetype i = 2; i < words.size(); ++i) {
        if (words.at(i) == QLatin1String(numbersWord)) {
            leftOut.numbers = true;
            continue;
        }
        std::string bytes;
        if (decodeHex(words.at(i).toLatin1().constData(), bytes))
            leftOut.tokens.insert(QString::fromStdString(bytes));
    }
    return leftOut;
}

bool addSparseTokenizer(sqlite3 *db)
{
    fts5_api *api = fts5Of(db);
    if (!api)
        return false;
    // The API is also passed as the context, which create() gets back as its first argument to
    // look up the wrapped tokenizer.
    static fts5_tokenizer sparse{&create, &destroy, &tokenize};
    return api->xCreateTokenizer(api, "sparse", api, &sparse, nullptr) == SQLITE_OK;
}

} // namespace qly
