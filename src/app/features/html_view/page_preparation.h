// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/utils/html_document.h"
#include "app/utils/text_marks.h"
#include "html_renderer.h"

#include <QString>

#include <functional>
#include <optional>

namespace qly {

class AssetLoader;
struct ColorScheme;

// What a page shows: a topic or a reference.
enum class PageKind { topic, reference };

// The class of a search match in a prepared page; drawn apart from the reader's own highlights.
inline constexpr auto searchMatchClass = "search-match";
// Search marks a page carries at most; the reader is told when a term matches more often.
inline constexpr int maximumSearchMarks = 10000;
// The longest text a page shows (in UTF-16 units, about 1.5 MB); a longer one is replaced by a
// message that gives both sizes. The largest topics are a few hundred kilobytes.
inline constexpr qsizetype maximumPageText = 1536 * 1024;

// One preparation run's result: what the controller holds afterwards.
struct PreparedPage {
    QString input;                        // the text prepared
    QString html;                         // the prepared HTML (the controller's state)
    std::optional<HtmlDocument> document; // the text as a document, for anchor look-ups
    TextStream stream;                    // topic pages: the text stream and its markers
    int searchMarks = 0;
    bool tooLarge = false;                // the page shows a message instead of its text
    std::optional<RenderedPage> rendered; // the renderer's conversion, when asked for
};

// The whole preparation of a page's text as a pure function of its inputs, safe on any thread
// (the view runs it on a worker): parsing, the text markers, the search marks (up to
// maximumSearchMarks), the bullet and spacer rules, and with `assets` the renderer's conversion.
// `cancelled` is asked between the passes; a cancelled run returns early with a result nobody
// should use. `largestText` is the page's size limit (a benchmark lifts it to measure the passes).
PreparedPage preparePage(PageKind kind, const QString &input, const std::optional<QString> &searchTerm,
                         const ColorScheme &scheme, AssetLoader *assets = nullptr,
                         const std::function<bool()> &cancelled = {}, qsizetype largestText = -1);

// Wraps the term where it begins words in the elements of `body` (text standing directly in the
// body is left alone), or where it stands inside words on a page where it begins none; up to
// maximumSearchMarks marks in all, `marked` counting them.
void markBody(HtmlNode &body, const QString &term, int &marked);

// Bullet pictures, the theme's text colour, asset paths, "%20", and empty spacer elements.
QString fixHtml(QString text, const ColorScheme &scheme);
QString addImageToBullet(const QString &bulletClass, const QString &text, const QString &image);

} // namespace qly
