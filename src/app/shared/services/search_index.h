// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "providers/provider.h"
#include "providers/task.h"
#include "sparse_tokenizer.h"

#include <QString>

#include <memory>

namespace qly {

class LocalDb;

// A trigram index over the topics' titles and bodies (SQLite's FTS5, its content read from the
// topics themselves) that finds the candidates of a search; the search confirms each candidate
// with its own condition, so the results are exactly those of a plain scan. Beside it, an index
// of the bodies' words names the topics a one-word query is sure to find without reading them,
// and an index of the words the reader reads (with their places) ranks what the search found and
// finds the topics that hold a query's words in any order.
//
// It lives in the reader's copy of the content database and is built there after start-up, a
// batch of topics at a time, so that every other query of the program gets its turn in between;
// until it is whole, searches scan. Triggers keep it in step with every change to the topics
// (content updates included), also while it is being built. On every start it is checked against
// the topics before it is used, and made anew when it is missing, of another version or not in
// step; a search that fails through it stops using it.
class SearchIndex final : public std::enable_shared_from_this<SearchIndex> {
public:
    explicit SearchIndex(std::shared_ptr<LocalDb> db, int batchRows = 250);

    // Checks the index and builds what is missing. Never fails: an index that cannot be built
    // (a read-only file) is simply not used.
    QCoro::Task<> prepare();
    bool ready() const { return m_ready; }
    // The index gave a wrong or failed answer: searches scan until it is prepared anew.
    void distrust() { m_ready = false; }

    // Whether a search for `query` can be served by the index: it holds three characters in a
    // row that are not LIKE's wildcards.
    static bool serves(const QString &query);
    // What the trigram and word indexes leave out: the tokens that more than half of the topics
    // hold when the index is made (see sparse_tokenizer.h), and every number of the words.
    struct LeftOut {
        LeftOutTokens trigrams;
        LeftOutTokens words;
    };
    // What this index leaves out; nothing until it is ready.
    const LeftOut &leftOut() const { return m_leftOut; }
    // The index's query for the candidates of a search: every trigram of the query's runs of
    // characters that are not wildcards, all of them required. A topic whose title or body holds
    // the query holds each of them; the converse is for the search's own condition to settle.
    // With `besideWords`, the trigrams that lie wholly inside a word wordCandidates() requires are
    // left out: a body holding that word holds them, and the word index asks it more cheaply.
    // The trigrams the index leaves out are not asked for; empty when none is left to ask.
    static QString candidates(const QString &query, bool besideWords = false, const LeftOut &leftOut = {});
    // The word index's query for the topics sure to match a query made only of ASCII letters and
    // digits: those whose body holds a word that begins with it. Empty for any other query.
    static QString sureMatches(const QString &query);
    // The word index's query for the topics whose body may hold a query of ASCII characters
    // other than LIKE's wildcards: a body holding it holds each of the query's words (runs of
    // ASCII letters and digits) that a separator precedes as a word that begins with it, and each
    // that separators enclose as a whole word. A word the index may have left out of a body is
    // not required: one of `leftOut`, a number, or a beginning of either. Empty when no word is
    // so placed, or for any other query.
    static QString wordCandidates(const QString &query, const LeftOutTokens &leftOut = {});

    // Bumped whenever the index's definition changes: an index of another version is rebuilt.
    static constexpr int version = 4;

private:
    static QCoro::Task<> mergeSegments(std::shared_ptr<LocalDb> db);

    std::shared_ptr<LocalDb> m_db;
    int m_batchRows;
    bool m_ready = false;
    bool m_preparing = false;
    LeftOut m_leftOut;
};

extern const Provider<SearchIndex> searchIndexProvider;

} // namespace qly
