// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/utils/html_document.h"

#include <QHash>
#include <QImage>
#include <QString>

#include <memory>

namespace qly {

class AssetLoader;
struct ColorScheme;

// Turns prepared page HTML into what QTextDocument draws:
// - each element gets the declarations of the style rules (marks first, then the content's
//   style table with the theme colours filled in) in its style attribute;
// - the leading picture of a paragraph, ".zmrbullet1" or ".listcross" becomes an inline image
//   (base64, or an asset at 20 x 20) padded with its margins; other img elements draw nothing;
// - text that must not be selected (links, ".reference", ".data") is marked: a block whose text is
//   all of it, but for its links, by a QTextBlock::userState; a run inside a line by anchor
//   names (QTextCharFormat::anchorNames);
// - element ids become anchors that scrolling can find.
struct RenderedPage {
    QString html;
    QHash<QString, QImage> images; // by the "qly-image:N" address used in the html
    // Rules for classes of the html's own ("qly-style-N"): set as the document's default style
    // sheet before the html. An element that has only a class and the style its class gives
    // takes the style from here: setHtml parses a rule of the default style sheet once for the
    // page, where it parses a style attribute for every element that carries one (thousands of
    // search marks).
    QString styleSheet;
    static constexpr auto unselectableStart = "qly-unselectable-start";
    static constexpr auto unselectableEnd = "qly-unselectable-end";
    // A block none of whose text but its links may be selected carries this class, whose rule
    // gives it the QTextBlock::userState below (one class, where two anchor names per run would
    // each cost setHtml an element and a split of the text around them).
    static constexpr auto unselectableBlockClass = "qly-unselectable";
    static constexpr int unselectableBlockState = 0x51594;
    // Put into text that runs on without a space for longer than this, so that QTextLayout can
    // break its lines there (it lays out one unbroken run in time that grows with its square).
    static constexpr char16_t breakOpportunity = 0x200B; // ZERO WIDTH SPACE
    static constexpr int longestUnbrokenRun = 80;
};

RenderedPage renderPage(const QString &preparedHtml, const ColorScheme &scheme, AssetLoader *assets);
// The same for prepared HTML already read: the document as a parse of that HTML (with its "\\r"
// sequences taken out) would give it.
RenderedPage renderPage(HtmlDocument document, const ColorScheme &scheme, AssetLoader *assets);

// The declarations the style callback gives an element with this class attribute.
QString styleForClass(const QString &classAttribute, const ColorScheme &scheme);

} // namespace qly
