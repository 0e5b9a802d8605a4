// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QString>

#include <vector>

namespace qly {

// Page text with its nesting bounded before the HTML parser sees it, in one pass over the text.
// The parser's work grows with the depth of the tree it builds (and it frees that tree
// recursively), and it reopens every formatting element left open in each new paragraph; so a
// start tag that would open more than `maxDepth` elements, or more than `maxFormatting`
// unclosed formatting elements (b, i, font, a, ...), is left out, its content kept, and a start
// tag keeps its first 64 attributes (the parser compares every attribute with all the ones before
// it). A frameset start tag is left out too: a page is a body, and inside a frameset the parser
// ignores all but frames. Other text whose nesting stays below the bounds comes back unchanged,
// character for character.
//
// The pass reads the text with the HTML tokenizer's own rules (tag names end only at white space,
// "/" or ">"; attributes, comments, bogus comments, CDATA, raw text, RCDATA and script data end
// where the tokenizer ends them), so every tag it sees is a tag the parser sees, of the same name.
// It follows the tree builder closely enough to track the depth the parser will see (the usual
// implied end tags, SVG and MathML content, and select, which ignores most tags); where
// it misjudges pathological markup it errs towards counting more open elements, which only moves
// where the cut falls.
QString boundNesting(const QString &html, int maxDepth, int maxFormatting);

// A tag as the bounding pass reads it: where its "<" is and its name, ASCII letters lower-cased.
struct HtmlTagToken {
    bool endTag = false;
    QString name;
    qsizetype offset = 0;
    friend bool operator==(const HtmlTagToken &, const HtmlTagToken &) = default;
};

// Every start and end tag the bounding pass reads in `html` (with no bound applied), in order.
std::vector<HtmlTagToken> scanHtmlTags(const QString &html);

} // namespace qly
