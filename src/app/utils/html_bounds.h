#pragma once

#include <QString>

namespace qly {

// Page text with its nesting bounded before the HTML parser sees it, in one pass over the text.
// The parser's work grows with the depth of the tree it builds (and it frees that tree
// recursively), and it reopens every formatting element left open in each new paragraph; so a
// start tag that would open more than `maxDepth` elements, or more than `maxFormatting`
// unclosed formatting elements (b, i, font, a, ...), is left out, its content kept, and a start
// tag keeps its first 64 attributes (the parser compares every attribute with all the ones before
// it). Text whose
// nesting stays below the bounds comes back unchanged, character for character.
//
// The pass follows the tokenizer's rules for tags, comments and raw text, and the tree builder's
// usual implied end tags (p, li, dt, dd, td, th, tr, option), closely enough to track the depth the
// parser will see; what it misjudges in pathological markup only moves where the cut falls.
QString boundNesting(const QString &html, int maxDepth, int maxFormatting);

} // namespace qly
