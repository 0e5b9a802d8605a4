// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

// A topic's body as the reader reads it, and what the search makes of it. Bodies are UTF-8 HTML;
// everything here works on their bytes, so that it can run inside SQLite's own functions.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qly {

// The text of `html` without its markup: tags dropped, character references decoded (an unknown
// one is kept as written), runs of white space made one blank, and every block (a paragraph, a
// list item, a heading, a line break) a line of its own. No line is empty.
std::string readerText(std::string_view html);

// What the word index holds of a body or a title: the words of its reader text (runs of letters
// and digits, and of any other than ASCII characters), one blank between them, the commonest
// English words that say nothing of a topic left out, and the numbers (a food's table holds
// hundreds, which would rank nothing).
std::string searchTerms(std::string_view html);

// Whether `word` is made of ASCII digits alone: a number, which searchTerms() leaves out.
bool isNumber(std::string_view word);

// Whether `word` (lower-case ASCII) is one of the words searchTerms() leaves out.
bool isStopWord(std::string_view word);

// The words of a query as the search matches them: lower-case, stop words left out (all of them
// kept when nothing else is left), each once, in the order typed.
std::vector<std::string> queryWords(std::string_view query);

// One line of `html`'s reader text that shows why it matched `phrase` (the query as typed) or
// its `words` (queryWords()): the first line holding the phrase, else the first holding the
// most of the words, else the first line; cut to about `width` characters around its first
// match. Each match is enclosed in the bytes 0x01 and 0x02 (which reader text never holds).
std::string snippetOf(std::string_view html, std::string_view phrase, const std::vector<std::string> &words,
                      std::size_t width = 110);

// How near `word` is to `text` as a whole or to one of its words, ASCII case ignored: the fewest
// characters (bytes) put in, left out, changed or swapped with their neighbour, and the piece of
// `text` it is that near; a distance above `most` is not measured (-1 and nothing).
std::pair<int, std::string> nearestSpelling(std::string_view text, std::string_view word, int most);

} // namespace qly
