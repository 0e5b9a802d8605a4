// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

// Page bodies of hostile shapes at any size: the inputs that once froze or crashed the page
// pipeline. The fuzzer's generators, the tests and the benchmarks all take them from here.

#include <QString>
#include <QStringList>

#include <vector>

namespace qly::shapes {

struct Shape {
    const char *name;
    const char *term; // the search term the page is shown with, or nullptr
    QString (*make)(qsizetype bytes);
};

// `piece` repeated until the text is about `bytes` long.
inline QString repeated(const QString &piece, qsizetype bytes)
{
    QString out;
    const qsizetype times = std::max<qsizetype>(1, bytes / std::max<qsizetype>(1, piece.size()));
    out.reserve(piece.size() * times);
    for (qsizetype i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Numbered pieces ("%1" is the number), so that no two are alike.
inline QString numbered(const QString &piece, qsizetype bytes)
{
    QString out;
    for (qsizetype i = 0; out.size() < bytes; ++i)
        out += QString(piece).replace(QStringLiteral("%1"), QString::number(i));
    return out;
}

inline const std::vector<Shape> &all()
{
    static const std::vector<Shape> list{
        {"nested table cells", nullptr, [](qsizetype n) { return repeated(QStringLiteral("<table><tr><td>"), n); }},
        {"unclosed spans", nullptr, [](qsizetype n) { return repeated(QStringLiteral("<span>"), n); }},
        {"nested divs", nullptr, [](qsizetype n) { return repeated(QStringLiteral("<div>"), n) + QStringLiteral("x"); }},
        {"nested lists", nullptr, [](qsizetype n) { return repeated(QStringLiteral("<ul><li>"), n); }},
        {"nested links and fonts", nullptr,
         [](qsizetype n) { return numbered(QStringLiteral("<a href=\"%1\"><font size=\"%1\">"), n); }},
        {"formatting reopened in every paragraph", nullptr,
         [](qsizetype n) { return numbered(QStringLiteral("<p><b id=\"%1\">x</p>"), n); }},
        {"spacer runs", nullptr, [](qsizetype n) { return repeated(QStringLiteral("<b>a</b>&nbsp;<i>b</i>"), n); }},
        {"a term matching everywhere", "aa",
         [](qsizetype n) { return QStringLiteral("<p>") + QString(n, QLatin1Char('a')) + QStringLiteral("</p>"); }},
        {"words matching everywhere", "le",
         [](qsizetype n) {
             return QStringLiteral("<p>") + repeated(QStringLiteral("le "), n) + QStringLiteral("</p>");
         }},
        {"many data attributes on siblings", nullptr,
         [](qsizetype n) {
             return numbered(QStringLiteral("<span data-a%1=\"1\" data-b%1=\"2\" data-c%1=\"3\">t</span>"), n);
         }},
        {"many attributes on one element", nullptr,
         [](qsizetype n) {
             return QStringLiteral("<p ") + numbered(QStringLiteral("data-x%1=\"v\" "), n) + QStringLiteral(">t</p>");
         }},
        {"many attributes in a tag the text ends inside", nullptr,
         [](qsizetype n) { return QStringLiteral("<p ") + numbered(QStringLiteral("data-x%1=\"v\" "), n); }},
        {"text without a break", nullptr, [](qsizetype n) { return QString(n, QChar(0x2039)); }},
        {"broken closing tags", nullptr, [](qsizetype n) { return repeated(QStringLiteral("<i>b</i</b>&nbsp;"), n); }},
        {"markup the tokenizer reads as text", nullptr,
         [](qsizetype n) {
             return repeated(QStringLiteral("<!--><div><b\u00a0>x</b\u00a0><noscript><svg><style><p>"), n);
         }},
        {"one long word in a table", "ab",
         [](qsizetype n) {
             return QStringLiteral("<table><tr><td>") + repeated(QStringLiteral("ab"), n) +
                    QStringLiteral("</td></tr></table>");
         }},
    };
    return list;
}

} // namespace qly::shapes
