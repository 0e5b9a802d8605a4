// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "html_document.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qly {

// Ties the text a page draws back to the text of its HTML, so that a selection made on the drawn
// page can be marked in the HTML it came from.
//
// The text of a document's body, in document order, is its text stream. Before each run of text
// with something visible in it, a named anchor (a marker) goes into the page; setHtml puts that
// name in the QTextCharFormat::anchorNames of the first character QTextDocument draws of the run,
// so the drawn text from a marker on is the stream from the marker's place on, give or take the
// white space setHtml folds, the pictures QTextDocument draws in place of text, and the frames
// of its tables.
struct TextStream {
    QString text;
    std::vector<qsizetype> markerStarts; // where each marker stands in the stream

    static QString markerName(std::size_t index);
    static std::optional<std::size_t> markerIndex(QStringView name);
};

// The stream of a body, unchanged.
TextStream textStreamOf(const HtmlNode &body);
// The stream of a body, with markers put in: before the first visible run of text, and then
// before the first visible run after every `spacing` characters of the stream (before a link as a
// whole: anchors do not nest). Each marker costs QTextDocument a QTextCharFormat of its own, and
// it compares formats one by one: a marker per run would make a large page take minutes to lay
// out.
TextStream insertTextMarkers(HtmlNode &body, qsizetype spacing = 2000);

// The stream position of a drawn point, given the text drawn from `marker` up to the point.
qsizetype alignToStream(const TextStream &stream, std::size_t marker, QStringView drawn);

// Wraps the stream range [from, to) in marks made by `makeMark`, one per text run inside it (white
// space between blocks is left alone). Yields how many marks went in.
int wrapTextRange(HtmlNode &body, qsizetype from, qsizetype to,
                  const std::function<std::unique_ptr<HtmlNode>()> &makeMark);

// For each value of attribute `name` in the body, the stream range from the first character of
// text inside an element carrying that value to the last one: where a mark drawn as several
// elements (one per text run) begins and ends. A value whose elements hold no text is absent.
QHash<QString, std::pair<qsizetype, qsizetype>> rangesOfValues(const HtmlNode &body, const QString &name);

// Takes out every element whose attribute `name` is `value`, keeping its content in its place.
// Yields how many went.
int unwrapElements(HtmlNode &body, const QString &name, const QString &value);

// The values of attribute `name` on the elements that enclose every visible character of the
// stream range [from, to): the marks a selection lies wholly inside. None for a range without
// visible text.
QStringList enclosingValues(const HtmlNode &body, qsizetype from, qsizetype to, const QString &name);

// A stored body as a document gives it back: what the body put in the head (a style, a meta),
// then the body's content.
QString storedBodyText(HtmlDocument &document);

} // namespace qly
