#pragma once

#include "app/utils/html_document.h"

#include <QString>

#include <vector>

class QTextDocument;

namespace qly {

// Gives the text engine a page in two steps, for less of its slow HTML reading: the engine reads
// the page's skeleton, where each paragraph of plain text (text, its inline formatting, links,
// pictures and names) holds only a placeholder (two private-use characters that number it); then
// fill() replaces each placeholder with the paragraph's text, inserted straight from the page's
// tree. The blocks, tables and lists are the engine's own reading, so only the text's formats are
// the builder's: each comes from the engine itself, which reads a small sample of every kind of
// element the text sits in (the element and its ancestors around three letters) once per page.
// The document ends as the page's whole HTML would have made it.
class PageBuilder {
public:
    // The builder keeps the page. The document's default style sheet and font must be set before
    // the skeleton is read, and stay.
    explicit PageBuilder(HtmlDocument page);

    // Whether the page has paragraphs to fill (a page that holds private-use characters itself
    // has none).
    bool usable() const { return !m_paragraphs.empty(); }
    // The HTML for the engine to read first.
    const QString &skeleton() const { return m_skeleton; }
    // Puts the paragraphs' text into `document`, which holds the skeleton as the engine read it.
    // False when the document does not hold each placeholder once, alone in its block, or a
    // paragraph's text would leave a name for the next block: the caller then sets the page's
    // whole HTML.
    bool fill(QTextDocument &document) const;

    // The private-use characters the placeholders are made of.
    static constexpr char16_t firstPlaceholder = 0xE000;
    static constexpr char16_t lastPlaceholder = 0xF8FF;

private:
    struct Paragraph {
        const HtmlNode *element;
        std::vector<const HtmlNode *> ancestors; // from the body's child down to the element's parent
    };
    HtmlDocument m_page;
    std::vector<Paragraph> m_paragraphs;
    QString m_skeleton;
};

} // namespace qly
