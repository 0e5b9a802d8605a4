// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "html_renderer.h"
#include "app/features/annotations/annotation.h"
#include "app/shared/services/asset_loader.h"
#include "app/utils/constants.h"
#include "app/utils/exception.h"
#include "app/utils/extensions.h"
#include "app/utils/html_document.h"
#include "app/utils/html_styles.h"
#include "app/utils/theme.h"

#include <QPainter>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <QSet>

#include <set>

namespace qly {

namespace {

bool isDarkScheme(const ColorScheme &scheme)
{
    return scheme.background.lightness() < 128;
}

QString pageColour(const QString &colour, const ColorScheme &scheme)
{
    // The page's own light boxes, rules and headings, in their dark counterparts: light text
    // stays readable on them. A light scheme keeps the page's colours.
    if (!isDarkScheme(scheme))
        return colour;
    static const QHash<QString, int> roles{{"#eee", 0}, {"#eeeeee", 0}, {"#fcfcfc", 1}, {"#ffffff", 1}, {"#fff", 1},
                                           {"#ccc", 2}, {"#d6d6d6", 2}, {"#feefb3", 3}, {"#333", 4},    {"#333333", 4}};
    switch (roles.value(colour.trimmed().toLower(), -1)) {
    case 0:
        return toHex(scheme.surfaceVariant);
    case 1:
        return toHex(scheme.surface);
    case 2:
        return toHex(scheme.outlineVariant);
    case 3:
        return toHex(scheme.tertiaryContainer);
    case 4:
        return toHex(scheme.onSurface);
    default:
        return colour;
    }
}

} // namespace

QString styleForClass(const QString &classAttribute, const ColorScheme &scheme)
{
    const QStringList classes = classAttribute.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (classes.contains(QLatin1String("highlight")))
        return QStringLiteral("background-color: #ff0; color: #000");
    if (classes.contains(QLatin1String("search-match"))) // the theme's, never the reader's yellow
        return QStringLiteral("background-color: %1; color: %2")
            .arg(toHex(scheme.tertiaryContainer), toHex(scheme.onTertiaryContainer));
    if (classes.contains(QLatin1String("bold")))
        return QStringLiteral("font-weight: bold");
    if (classes.contains(QLatin1String("italic")))
        return QStringLiteral("font-style: italic");
    if (classes.contains(QLatin1String("strikethrough")))
        return QStringLiteral("text-decoration: line-through");
    if (classes.contains(QLatin1String("underline")))
        return QStringLiteral("text-decoration: underline");
    const auto it = htmlStyles().constFind(classAttribute);
    if (it == htmlStyles().constEnd())
        return {};
    const QString tint = toHex(surfaceTintColor(scheme));
    const QString onSurface = toHex(scheme.onSurface);
    QStringList declarations;
    for (const auto &[property, raw] : *it) {
        QString value = raw;
        value.replace(QStringLiteral("#424242"), tint).replace(QStringLiteral("on-surface"), onSurface);
        value.remove(QStringLiteral("!important"));
        if (isDarkScheme(scheme)) {
            static const QRegularExpression hex(QStringLiteral("#[0-9A-Fa-f]{3,6}\\b"));
            QString mapped;
            qsizetype copied = 0;
            for (const QRegularExpressionMatch &m : hex.globalMatch(value)) {
                mapped += QStringView(value).mid(copied, m.capturedStart() - copied);
                mapped += pageColour(m.captured(), scheme);
                copied = m.capturedEnd();
            }
            mapped += QStringView(value).mid(copied);
            value = mapped;
        }
        // setHtml knows background colours by their long name (background-color).
        const QString name = property == QLatin1String("background") ? QStringLiteral("background-color") : property;
        declarations << name + QStringLiteral(": ") + value;
    }
    return declarations.join(QStringLiteral("; "));
}

namespace {

// A picture drawn dark on the page (a black bullet), in its counterpart for a dark page: the same
// shape in the page's text colour. Other pictures stay as they are.
QImage forTheScheme(QImage image, const ColorScheme &scheme)
{
    if (!isDarkScheme(scheme))
        return image;
    image = image.convertToFormat(QImage::Format_ARGB32);
    long long lightness = 0, inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor c = image.pixelColor(x, y); c.alpha() > 128) {
                lightness += c.lightness();
                ++inked;
            }
    if (inked == 0 || lightness / inked >= 60)
        return image;
    const QColor ink = scheme.onSurface;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QColor c = ink;
            c.setAlpha(image.pixelColor(x, y).alpha());
            image.setPixelColor(x, y, c);
        }
    return image;
}

QImage padded(const QImage &image, const QMarginsF &margins)
{
    const QMargins m = margins.toMargins();
    if (m.isNull())
        return image;
    QImage result(image.width() + m.left() + m.right(), image.height() + m.top() + m.bottom(),
                  QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter p(&result);
    p.drawImage(m.left(), m.top(), image);
    return result;
}

// Whether an ancestor already keeps this element's text out of the selection.
bool insideLinkOrExcluded(const HtmlNode *node)
{
    for (const HtmlNode *n = node->parent; n; n = n->parent)
        if (n->isElement("a") || n->hasClass(QStringLiteral("reference")) || n->hasClass(QStringLiteral("data")))
            return true;
    return node->isElement("a");
}

std::unique_ptr<HtmlNode> namedAnchor(const char *name, HtmlNode *parent)
{
    auto anchor = HtmlNode::element(QStringLiteral("a"));
    anchor->setAttribute(QStringLiteral("name"), QString::fromLatin1(name));
    anchor->parent = parent;
    return anchor;
}

bool isInlineFormatting(const HtmlNode &node)
{
    static const QStringList tags{QStringLiteral("span"), QStringLiteral("b"),      QStringLiteral("i"),
                                  QStringLiteral("em"),   QStringLiteral("strong"), QStringLiteral("sup"),
                                  QStringLiteral("sub"),  QStringLiteral("u"),      QStringLiteral("small"),
                                  QStringLiteral("font"), QStringLiteral("code")};
    return node.kind == HtmlNode::Kind::element && tags.contains(node.tag);
}

// Whether `node` is text, or inline formatting around text only: a run of such nodes can be
// marked as one.
bool plainInline(const HtmlNode &node)
{
    if (node.kind == HtmlNode::Kind::text)
        return true;
    if (!isInlineFormatting(node))
        return false;
    for (const auto &child : node.children)
        if (!plainInline(*child))
            return false;
    return true;
}

// Whether `node` holds text QTextDocument shows: more than white space, which setHtml may fold
// away (an anchor name put before such text would land on whatever comes next, even the next
// block).
bool holdsNonSpaceText(const HtmlNode &node)
{
    if (node.kind == HtmlNode::Kind::text)
        return std::any_of(node.text.begin(), node.text.end(), [](QChar c) { return !c.isSpace(); });
    return std::any_of(node.children.begin(), node.children.end(),
                       [](const auto &child) { return holdsNonSpaceText(*child); });
}

// What a link may hold for its block to be marked whole: text and pictures, and the formatting
// around them.
bool isTextOrPictures(const HtmlNode &node)
{
    if (node.kind == HtmlNode::Kind::text || node.isElement("img"))
        return true;
    return isInlineFormatting(node) && std::all_of(node.children.begin(), node.children.end(),
                                                   [](const auto &child) { return isTextOrPictures(*child); });
}

// Whether `element` is one QTextBlock whose every character but its links' is to be left out of
// a selection: a paragraph, division or heading holding only text, the inline formatting around
// it, links (with an address, and only text and pictures inside) and empty named anchors, with
// some text that is more than white space.
bool wholeBlockUnselectable(const HtmlNode &element)
{
    static const QSet<QString> blocks{"p", "div", "h1", "h2", "h3", "h4", "h5", "h6"};
    if (element.ns != HtmlNode::Namespace::html || !blocks.contains(element.tag))
        return false;
    // A block setHtml finds empty would pass its QTextBlock::userState on to the next block's
    // text.
    if (!holdsNonSpaceText(element))
        return false;
    return std::all_of(element.children.begin(), element.children.end(), [&](const auto &child) {
        if (plainInline(*child))
            return true;
        if (child->kind != HtmlNode::Kind::element || child->tag != QLatin1String("a") ||
            child->ns != HtmlNode::Namespace::html)
            return false;
        if (!child->attribute(QStringLiteral("href")).trimmed().isEmpty())
            return std::all_of(child->children.begin(), child->children.end(),
                               [](const auto &c) { return isTextOrPictures(*c); });
        return child->children.empty(); // a named anchor, such as a text marker
    });
}

// Marks the text under an element that must not be selected. A block that is all such text (but
// for its links) is collected in `wholeBlocks`, to be given the QTextBlock::userState. Otherwise
// each run gets a named anchor before it and one after it. setHtml puts an anchor's name in the
// QTextCharFormat::anchorNames of the next character, so the two names delimit the run. Text and
// the inline formatting around it (a search mark) go in one run; links stay selectable, and the
// other elements are marked within. A run that ends its block needs no anchor after it: the end
// of the block ends it (and setHtml drops an anchor name there). Each child list is built anew,
// so the pass takes time in proportion to the text.
void markUnselectable(HtmlNode &element, std::vector<HtmlNode *> &wholeBlocks)
{
    if (wholeBlockUnselectable(element)) {
        wholeBlocks.push_back(&element);
        return;
    }
    static const QSet<QString> blocks{"p",  "div", "h1", "h2", "h3", "h4",         "h5", "h6",
                                      "li", "td",  "th", "dd", "dt", "blockquote", "pre"};
    std::vector<std::unique_ptr<HtmlNode>> children;
    children.reserve(element.children.size());
    bool open = false;      // a run is open in `children`
    bool holdsText = false; // and holds more than white space
    std::size_t runStart = 0;
    auto close = [&](bool last) {
        if (!open)
            return;
        if (holdsText) {
            children.insert(children.begin() + static_cast<std::ptrdiff_t>(runStart),
                            namedAnchor(RenderedPage::unselectableStart, &element));
            if (!last || !element.isElement() || !blocks.contains(element.tag))
                children.push_back(namedAnchor(RenderedPage::unselectableEnd, &element));
        }
        open = holdsText = false;
    };
    for (auto &child : element.children) {
        if (plainInline(*child)) {
            if (!open) {
                open = true;
                runStart = children.size();
            }
            holdsText = holdsText || holdsNonSpaceText(*child);
            children.push_back(std::move(child));
            continue;
        }
        close(false);
        if (child->kind == HtmlNode::Kind::element && !child->isElement("a")) // links are excluded already
            markUnselectable(*child, wholeBlocks);
        children.push_back(std::move(child));
    }
    close(true);
    element.children = std::move(children);
}

// Gives each element whose only attributes are its class and the style that class gives (as
// styleForClass() gave it at the start) a rule of the page's style sheet instead of the attribute.
// Nothing else on the element could rank differently from the style sheet's declarations.
void shareClassStyles(HtmlNode &body, const std::function<QString(const QString &)> &styleForClass, QString &styleSheet)
{
    QHash<QString, QString> rules; // declarations -> the class that gives them
    body.forEachElement([&](HtmlNode &element) {
        if (element.attributes.size() != 2 || element.attributes[0].first != QLatin1String("class") ||
            element.attributes[1].first != QLatin1String("style"))
            return;
        const QString &style = element.attributes[1].second;
        if (style.isEmpty() || style != styleForClass(element.attributes[0].second))
            return;
        QString &rule = rules[style];
        if (rule.isEmpty()) {
            rule = QStringLiteral("qly-style-%1").arg(rules.size());
            styleSheet += QLatin1Char('.') + rule + QStringLiteral(" { ") + style + QStringLiteral(" }\n");
        }
        element.attributes[0].second += QLatin1Char(' ') + rule;
        element.attributes.pop_back();
    });
}

// A length QTextDocument is given stays within what a page can show; larger ones (a padding of
// a hundred million pixels) would stall its layout for good.
int clampedLength(const QString &value, int fallback, int maximum)
{
    bool ok = false;
    const double number = QString(value).remove(QStringLiteral("px")).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return fallback;
    return static_cast<int>(std::clamp(number, 0.0, static_cast<double>(maximum)));
}

QString declaredValue(const QString &style, const QString &property)
{
    for (const QString &part : style.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = part.section(QLatin1Char(':'), 0, 0).trimmed();
        if (name == property)
            return part.section(QLatin1Char(':'), 1).trimmed();
    }
    return {};
}

void boxIntoTable(HtmlNode &element)
{
    const QString style = element.attribute(QStringLiteral("style"));
    const QString background = declaredValue(style, QStringLiteral("background-color"));
    const QString border = declaredValue(style, QStringLiteral("border"));
    const QString padding = declaredValue(style, QStringLiteral("padding")).section(QLatin1Char(' '), 0, 0);
    auto table = HtmlNode::element(QStringLiteral("table"));
    table->setAttribute(QStringLiteral("width"), QStringLiteral("100%"));
    table->setAttribute(QStringLiteral("cellspacing"), QStringLiteral("0"));
    table->setAttribute(QStringLiteral("cellpadding"),
                        QString::number(padding.isEmpty() ? 8 : clampedLength(padding, 8, 64)));
    table->setAttribute(QStringLiteral("bgcolor"), background);
    if (!border.isEmpty()) {
        table->setAttribute(QStringLiteral("border"), QStringLiteral("1"));
        table->setAttribute(
            QStringLiteral("style"),
            QStringLiteral(
                "border-collapse: collapse; border-style: solid; border-color: %1; margin-top: 6px; margin-bottom: 10px")
                .arg(border.section(QLatin1Char(' '), -1)));
    } else {
        table->setAttribute(QStringLiteral("border"), QStringLiteral("0"));
        table->setAttribute(QStringLiteral("style"), QStringLiteral("margin-top: 6px; margin-bottom: 10px"));
    }
    auto row = HtmlNode::element(QStringLiteral("tr"));
    auto cell = HtmlNode::element(QStringLiteral("td"));
    cell->setAttribute(QStringLiteral("style"), style);
    for (auto &child : element.children) {
        child->parent = cell.get();
        cell->children.push_back(std::move(child));
    }
    element.children.clear();
    row->append(std::move(cell));
    table->append(std::move(row));
    // The block keeps its place (and id) but now holds only the table.
    element.tag = QStringLiteral("div");
    element.removeAttribute(QStringLiteral("style"));
    element.append(std::move(table));
}

// A table of figures ("composition") in the attributes QTextDocument lays a table out by: full
// width and ruled, a shaded head row, the name column wide and the figures right-aligned in
// columns of one width.
void layOutFigureTable(HtmlNode &table, const ColorScheme &scheme)
{
    table.setAttribute(QStringLiteral("width"), QStringLiteral("100%"));
    table.setAttribute(QStringLiteral("cellspacing"), QStringLiteral("0"));
    table.setAttribute(QStringLiteral("cellpadding"), QStringLiteral("3"));
    table.setAttribute(QStringLiteral("border"), QStringLiteral("1"));
    std::vector<HtmlNode *> rows;
    table.forEachElement([&](HtmlNode &element) {
        if (element.isElement("tr"))
            rows.push_back(&element);
    });
    for (HtmlNode *row : rows) {
        std::vector<HtmlNode *> cells;
        for (const auto &child : row->children)
            if (child->isElement("td") || child->isElement("th"))
                cells.push_back(child.get());
        const int figures = cells.size() > 2 ? 22 : 30;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            HtmlNode &cell = *cells[i];
            cell.setAttribute(QStringLiteral("align"), i == 0 ? QStringLiteral("left") : QStringLiteral("right"));
            if (cell.isElement("th")) {
                cell.setAttribute(QStringLiteral("bgcolor"), pageColour(QStringLiteral("#eeeeee"), scheme));
                cell.setAttribute(QStringLiteral("width"),
                                  QStringLiteral("%1%").arg(i == 0 ? 100 - figures * int(cells.size() - 1) : figures));
            }
        }
    }
}

// Break opportunities in every run of text longer than QTextLayout lays out quickly; the
// run goes on across inline elements (a word split by marks or links is still one run) and ends
// with a block, a cell or a line break.
void breakLongRuns(HtmlNode &body)
{
    static const QSet<QString> inlineElements{
        "a",    "abbr", "b", "bdi",  "bdo",   "cite", "code",   "data",   "dfn", "em",  "font", "i",  "kbd", "mark",
        "nobr", "q",    "s", "samp", "small", "span", "strike", "strong", "sub", "sup", "time", "tt", "u",   "var"};
    int run = 0;
    std::vector<std::pair<HtmlNode *, std::size_t>> path{{&body, 0}};
    while (!path.empty()) {
        auto &[node, next] = path.back();
        if (next >= node->children.size()) {
            if (!inlineElements.contains(node->tag))
                run = 0;
            path.pop_back();
            continue;
        }
        HtmlNode &child = *node->children[next++];
        if (child.kind == HtmlNode::Kind::element) {
            if (!inlineElements.contains(child.tag))
                run = 0;
            path.emplace_back(&child, 0);
            continue;
        }
        if (child.kind != HtmlNode::Kind::text)
            continue;
        QString broken;
        qsizetype copied = 0;
        const QString &text = child.text;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i).isSpace()) {
                run = 0;
                continue;
            }
            if (++run <= RenderedPage::longestUnbrokenRun)
                continue;
            broken += QStringView(text).mid(copied, i - copied);
            broken += QChar(RenderedPage::breakOpportunity);
            copied = i;
            run = 1;
        }
        if (copied > 0)
            child.text = broken + text.mid(copied);
    }
}

} // namespace

namespace {

// Reads a leading picture: base64 text, or an asset inside the asset folder. A null image when
// there is none; nothing here fails.
QImage leadingPicture(const QString &src, AssetLoader *assets)
{
    QImage image;
    if (const auto bytes = maybeDecodeImage(src); bytes && image.loadFromData(*bytes))
        return image; // shown at its natural size
    if (!assets)
        return {};
    if (const auto bytes = assets->loadContentPicture(src); bytes && image.loadFromData(*bytes)) {
        // Shown 20 by 20: a picture of other proportions keeps them, centred in that square.
        const QImage fitted = image.scaled(20, 20, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QImage square(20, 20, QImage::Format_ARGB32_Premultiplied);
        square.fill(Qt::transparent);
        QPainter painter(&square);
        painter.drawImage((20 - fitted.width()) / 2, (20 - fitted.height()) / 2, fitted);
        return square;
    }
    return {};
}

// Every length in a style attribute, held to what a page can show (a font, a margin or a padding
// of millions of pixels would stall QTextDocument's layout).
QString clampedStyle(const QString &style)
{
    // A number that starts a value: never the digits of a colour ("#123456") or of a name.
    static const QRegularExpression length(
        QStringLiteral("(?<![#\\w.])(\\d+(?:\\.\\d*)?)\\s*(px|pt|pc|em|ex|rem|%|cm|mm|in)?"),
        QRegularExpression::CaseInsensitiveOption);
    static const QHash<QString, double> limits{{"", 2000},  {"px", 2000}, {"pt", 1500}, {"pc", 125},
                                               {"em", 100}, {"ex", 200},  {"rem", 100}, {"%", 1000},
                                               {"cm", 50},  {"mm", 500},  {"in", 20}};
    QString out;
    qsizetype copied = 0;
    for (const QRegularExpressionMatch &match : length.globalMatch(style)) {
        const double value = match.captured(1).toDouble();
        const double limit = limits.value(match.captured(2).toLower(), 2000);
        if (value <= limit)
            continue;
        out += QStringView(style).mid(copied, match.capturedStart(1) - copied);
        out += QString::number(limit);
        copied = match.capturedEnd(1);
    }
    if (copied == 0)
        return style;
    out += QStringView(style).mid(copied);
    return out;
}

// An ASCII letter, then ASCII letters, digits and "_:.-".
bool plainName(QStringView name)
{
    auto letter = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    if (name.isEmpty() || !letter(name.front().unicode()))
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (!letter(u) && !(u >= u'0' && u <= u'9') && u != u'_' && u != u':' && u != u'.' && u != u'-')
            return false;
    }
    return true;
}

// Qt's HTML import (QTextDocument::setHtml) is not the standard's parser: a tag or attribute
// name with markup characters in it, or a "<" inside an attribute value, makes it read tags that
// are not there (and lay them out without end). Such names become a plain span, such attributes go.
void keepReadable(HtmlNode &element)
{
    if (!plainName(element.tag))
        element.tag = QStringLiteral("span");
    std::erase_if(element.attributes, [](const auto &attribute) {
        return !plainName(attribute.first) || attribute.second.contains(QLatin1Char('<')) ||
               attribute.second.contains(QLatin1Char('>'));
    });
}

// Lengths in the page's own markup that reach QTextDocument, each with its sane maximum.
void clampLengthAttributes(HtmlNode &element)
{
    static const std::pair<const char *, int> limits[] = {{"cellpadding", 64}, {"cellspacing", 64}, {"border", 16},
                                                          {"colspan", 64},     {"rowspan", 64},     {"width", 4000},
                                                          {"height", 4000}};
    for (auto &[name, value] : element.attributes) {
        if (name == QLatin1String("style")) {
            value = clampedStyle(value);
            continue;
        }
        for (const auto &[limited, maximum] : limits)
            if (name == QLatin1String(limited) && !value.endsWith(QLatin1Char('%')))
                value = QString::number(clampedLength(value, 0, maximum));
    }
}

bool isTablePart(const HtmlNode &node)
{
    static const QStringList parts{"tbody", "thead", "tfoot", "tr", "td", "th", "caption", "colgroup", "col"};
    return node.kind == HtmlNode::Kind::element && (node.isElement("table") || parts.contains(node.tag));
}

// The table's content without its table structure, for a table nested too deep.
void spliceTableContent(std::unique_ptr<HtmlNode> table, HtmlNode &into, std::vector<std::unique_ptr<HtmlNode>> &out)
{
    for (auto &child : table->children) {
        if (isTablePart(*child) && child->ns == HtmlNode::Namespace::html) {
            spliceTableContent(std::move(child), into, out);
        } else {
            child->parent = &into;
            out.push_back(std::move(child));
        }
    }
}

// QTextDocument's layout of nested tables takes time that doubles with every level: tables
// deeper than this keep their content and lose their table structure.
constexpr int maximumTableNesting = 4;

void limitTableNesting(HtmlNode &element, int tables)
{
    std::vector<std::unique_ptr<HtmlNode>> children;
    children.reserve(element.children.size());
    for (auto &child : element.children) {
        if (child->isElement("table") && tables >= maximumTableNesting) {
            const std::size_t first = children.size();
            spliceTableContent(std::move(child), element, children);
            for (std::size_t i = first; i < children.size(); ++i)
                if (children[i]->kind == HtmlNode::Kind::element)
                    limitTableNesting(*children[i], tables);
            continue;
        }
        if (child->kind == HtmlNode::Kind::element)
            limitTableNesting(*child, tables + (child->isElement("table") ? 1 : 0));
        children.push_back(std::move(child));
    }
    element.children = std::move(children);
}

} // namespace

RenderedPage renderPage(const QString &preparedHtml, const ColorScheme &scheme, AssetLoader *assets)
{
    return renderPage(HtmlDocument::parse(QString(preparedHtml).remove(QStringLiteral("\\r"))), scheme, assets);
}

RenderedPage renderPage(HtmlDocument document, const ColorScheme &scheme, AssetLoader *assets)
{
    RenderedPage page;
    // A page repeats a few classes thousands of times (search marks): each is looked up once.
    QHash<QString, QString> classStyles;
    const std::function<QString(const QString &)> classStyle = [&](const QString &cls) {
        auto known = classStyles.constFind(cls);
        if (known == classStyles.constEnd())
            known = classStyles.insert(cls, styleForClass(cls, scheme));
        return *known;
    };

    // Styles from the classes, and the leading picture of each paragraph, ".zmrbullet1" and
    // ".listcross".
    std::vector<HtmlNode *> pictures;
    std::vector<HtmlNode *> leading; // the element each picture leads
    document.body()->forEachElement([&](HtmlNode &element) {
        keepReadable(element);
        clampLengthAttributes(element);
        const QString cls = element.attribute(QStringLiteral("class"));
        if (!cls.isEmpty()) {
            const QString extra = classStyle(cls);
            if (!extra.isEmpty()) {
                const QString own = element.attribute(QStringLiteral("style"));
                element.setAttribute(QStringLiteral("style"),
                                     own.isEmpty() ? extra : own + QStringLiteral("; ") + extra);
            }
        }
        if (element.isElement("p") || element.hasClass(QStringLiteral("zmrbullet1")) ||
            element.hasClass(QStringLiteral("listcross"))) {
            // The first child that is a picture, wherever it stands, is drawn before the text.
            for (const auto &child : element.children) {
                if (child->kind != HtmlNode::Kind::element || !child->isElement("img"))
                    continue;
                if (child->hasAttribute(QStringLiteral("src"))) {
                    pictures.push_back(child.get());
                    leading.push_back(&element);
                }
                break;
            }
        }
    });
    for (std::size_t i = 0; i < leading.size(); ++i) {
        auto &children = leading[i]->children;
        const auto at = std::find_if(children.begin(), children.end(),
                                     [&](const auto &c) { return c.get() == pictures[i]; });
        if (at != children.end())
            std::rotate(children.begin(), at, at + 1);
    }

    std::set<const HtmlNode *> drawn;
    // A page repeats its bullets hundreds of times: each picture is decoded once and shared.
    struct Drawn {
        QString address;
        QSize size;
    };
    QHash<std::pair<QString, QString>, std::optional<Drawn>> decoded;
    for (HtmlNode *img : pictures) {
        if (drawn.count(img))
            continue; // a picture that leads both its paragraph and a bullet class is drawn once
        const QString src = img->attribute(QStringLiteral("src"));
        const QString id = img->attribute(QStringLiteral("id"));
        auto known = decoded.find({src, id});
        if (known == decoded.end()) {
            std::optional<Drawn> made;
            if (QImage image = leadingPicture(src, assets); !image.isNull()) {
                image = padded(forTheScheme(image, scheme), id.isEmpty() ? QMarginsF() : getMarginFromCss(id));
                made = Drawn{QStringLiteral("qly-image:%1").arg(page.images.size()), image.size()};
                page.images.insert(made->address, image);
            }
            known = decoded.insert({src, id}, made);
        }
        if (!*known)
            continue;
        img->attributes.clear();
        img->setAttribute(QStringLiteral("src"), (*known)->address);
        img->setAttribute(QStringLiteral("width"), QString::number((*known)->size.width()));
        img->setAttribute(QStringLiteral("height"), QString::number((*known)->size.height()));
        drawn.insert(img);
    }
    // Other pictures draw nothing: they leave the tree before anything else looks at it, each
    // child list filtered once. So do style sheets, scripts and links to other files (in any
    // vocabulary: setHtml reads them all as its own): the page's look is the renderer's, and a
    // style sheet could ask QTextDocument for lengths it lays out without end.
    static const QStringList foreign{"style", "script", "link", "meta", "base"};
    // The other raw text elements would be written with their text unescaped, and setHtml, which
    // knows none of them, would read markup in it as its own tags, nested without bound
    // (its style lookups grow with that depth). A browser shows the text of xmp and plaintext as
    // preformatted text, and that of the others not at all.
    static const QStringList hidden{"iframe", "noembed", "noframes"};
    auto stray = [&drawn](const std::unique_ptr<HtmlNode> &child) {
        return (child->kind == HtmlNode::Kind::element &&
                ((child->tag == QLatin1String("img") && !drawn.count(child.get())) || foreign.contains(child->tag))) ||
               (child->isElement() && hidden.contains(child->tag));
    };
    for (auto &part : document.root().children)
        if (part->isElement("head"))
            part->children.clear();
    std::erase_if(document.body()->children, stray);
    document.body()->forEachElement([&](HtmlNode &element) {
        std::erase_if(element.children, stray);
        if (element.isElement("xmp") || element.isElement("plaintext"))
            element.tag = QStringLiteral("pre");
    });

    // QTextDocument draws no borders or padding around paragraphs and divisions; a boxed
    // block (the "also known as" box, side notes) becomes a one-cell table.
    std::vector<HtmlNode *> boxed;
    document.body()->forEachElement([&](HtmlNode &element) {
        if (!element.isElement("div") && !element.isElement("p"))
            return;
        const QString style = element.attribute(QStringLiteral("style"));
        if (style.contains(QLatin1String("background-color")) &&
            (style.contains(QLatin1String("padding")) || style.contains(QLatin1String("border"))))
            boxed.push_back(&element);
    });
    for (HtmlNode *element : boxed)
        boxIntoTable(*element);
    std::vector<HtmlNode *> figureTables;
    document.body()->forEachElement([&](HtmlNode &element) {
        if (element.isElement("table") && element.hasClass(QStringLiteral("composition")))
            figureTables.push_back(&element);
    });
    for (HtmlNode *table : figureTables)
        layOutFigureTable(*table, scheme);
    breakLongRuns(*document.body());
    limitTableNesting(*document.body(), 0);

    // What the last passes change, collected from the final tree.
    std::vector<HtmlNode *> unselectable;
    std::vector<HtmlNode *> withIds;
    std::vector<HtmlNode *> marks; // the first element of each mark, for scrolling to it
    QSet<QString> markIds;
    const QString markAttribute = QString::fromLatin1(annotationIdAttribute);
    document.body()->forEachElement([&](HtmlNode &element) {
        if (element.hasAttribute(markAttribute)) {
            const QString mark = element.attribute(markAttribute);
            if (!markIds.contains(mark)) {
                markIds.insert(mark);
                marks.push_back(&element);
            }
        }
        if (element.hasClass(QStringLiteral("reference")) || element.hasClass(QStringLiteral("data")))
            unselectable.push_back(&element);
        if (element.hasAttribute(QStringLiteral("id")))
            withIds.push_back(&element);
    });
    std::vector<HtmlNode *> wholeBlocks;
    for (HtmlNode *element : unselectable)
        if (!insideLinkOrExcluded(element))
            markUnselectable(*element, wholeBlocks);
    for (HtmlNode *element : withIds) {
        const QString id = element->attribute(QStringLiteral("id"));
        if (element->isElement("a")) {
            element->setAttribute(QStringLiteral("name"), id);
        } else {
            auto anchor = HtmlNode::element(QStringLiteral("a"));
            anchor->setAttribute(QStringLiteral("name"), id);
            anchor->parent = element;
            element->children.insert(element->children.begin(), std::move(anchor));
        }
    }
    for (HtmlNode *element : marks) {
        bool ok = false;
        const qint64 id = element->attribute(markAttribute).toLongLong(&ok);
        if (!ok)
            continue;
        auto anchor = HtmlNode::element(QStringLiteral("a"));
        anchor->setAttribute(QStringLiteral("name"), markAnchor(id));
        anchor->parent = element;
        element->children.insert(element->children.begin(), std::move(anchor));
    }
    shareClassStyles(*document.body(), classStyle, page.styleSheet);
    // After the shared styles, which look at the classes the page gave.
    if (!wholeBlocks.empty()) {
        const QString blockClass = QString::fromLatin1(RenderedPage::unselectableBlockClass);
        page.styleSheet +=
            QStringLiteral(".%1 { -qt-user-state: %2 }\n").arg(blockClass).arg(RenderedPage::unselectableBlockState);
        for (HtmlNode *element : wholeBlocks) {
            const QString classes = element->attribute(QStringLiteral("class"));
            element->setAttribute(QStringLiteral("class"),
                                  classes.isEmpty() ? blockClass : classes + QLatin1Char(' ') + blockClass);
        }
    }
    page.html = document.serialize();
    return page;
}

} // namespace qly
