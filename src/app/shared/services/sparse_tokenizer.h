// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

// An FTS5 tokenizer that leaves tokens out of an index: "sparse", wrapping one of FTS5's own
// tokenizers. Tokens that nearly every topic holds narrow no search down, yet they cost the index
// an entry for nearly every topic; left out, the search simply does not ask for them.
//
//   tokenize = 'sparse <tokenizer> [numbers] <hex> <hex> ...'
//
// <tokenizer> is FTS5's tokenizer with its defaults (trigram, ascii, ...). A token is left out
// only when the text it was read from is ASCII alone, and then when it is one of the <hex>
// tokens (its UTF-8 bytes in hexadecimal, as the wrapped tokenizer gives it: case folded) or,
// with `numbers`, when that text is made of ASCII digits alone. A token read from any other
// text is always kept: SQLite's LIKE compares only ASCII letters without case, so a topic that
// a query of other characters finds holds exactly what the query asks for, and the index has it.
// Queries are read by the same rule. The arguments live in the table's definition, so every
// connection reads the index as it was written.

#include <QSet>
#include <QString>

struct sqlite3;

namespace qly {

// What a sparse index leaves out: folded ASCII tokens, and (with `numbers`) every token read
// from ASCII digits alone.
struct LeftOutTokens {
    QSet<QString> tokens;
    bool numbers = false;

    bool holds(const QString &folded) const { return tokens.contains(folded); }
    bool operator==(const LeftOutTokens &) const = default;
};

// The tokenize argument of a table that wraps `tokenizer`, leaving out `leftOut`; the tokens
// in a fixed order, so that one set always gives one definition.
QString sparseTokenizeArgument(const QString &tokenizer, const LeftOutTokens &leftOut);

// The tokens of a list sparseTokenizeArgument() wrote, without its tokenizer; nothing for a list
// that is not one.
LeftOutTokens leftOutTokensOf(const QString &argument);

// Registers "sparse" with the FTS5 of a connection. False when FTS5 is missing.
bool addSparseTokenizer(sqlite3 *db);

} // namespace qly
