// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "text_marks.h"

#include <algorithm>

namespace qly {

namespace {

const QString markerPrefix = QStringLiteral("qly-t-");

// Elements whose text is never drawn.
bool hidesItsText(const HtmlNode &node)
{
    static const char *const tags[] = {"script", "style", "template", "title", "head", "noscript", "textarea"};
    if (!node.isElement())
        return false;
    return std::any_of(std::begin(tags), std::end(tags),
                       [&](const char *tag) { return node.tag == QLatin1String(tag); });
}

bool asciiSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\n') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\f');
}

// Text with something QTextDocument draws as a character of its own.
bool isVisibleText(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return !asciiSpace(c) && c != QChar::Nbsp; });
}

bool hasVisibleText(const HtmlNode &node)
{
    if (node.kind == HtmlNode::Kind::text)
        return isVisibleText(node.text);
    if (node.kind != HtmlNode::Kind::element || hidesItsText(node))
        return false;
    return std::any_of(node.children.begin(), node.children.end(),
                       [](const auto &child) { return hasVisibleText(*child); });
}

std::unique_ptr<HtmlNode> marker(std::size_t index, HtmlNode *parent)
{
    auto anchor = HtmlNode::element(QStringLiteral("a"));
    anchor->setAttribute(QStringLiteral("name"), TextStream::markerName(index));
    anchor->parent = parent;
    return anchor;
}

// One walk for both uses: with `insert`, markers go in as the walk passes.
void walk(HtmlNode &node, TextStream &stream, bool insert, bool inLink, qsizetype spacing)
{
    std::vector<std::unique_ptr<HtmlNode>> children;
    if (insert)
        children.reserve(node.children.size());
    for (auto &child : node.children) {
        const bool html = node.ns == HtmlNode::Namespace::html;
        bool marks = false;
        const bool due = stream.markerStarts.empty() || stream.text.size() - stream.markerStarts.back() >= spacing;
        if (insert && !inLink && html && due) {
            if (child->kind == HtmlNode::Kind::text)
                marks = isVisibleText(child->text);
            else if (child->isElement("a"))
                marks = hasVisibleText(*child);
        }
        if (marks) {
            children.push_back(marker(stream.markerStarts.size(), &node));
            stream.markerStarts.push_back(stream.text.size());
        }
        if (child->kind == HtmlNode::Kind::text)
            stream.text += child->text;
        else if (child->kind == HtmlNode::Kind::element && !hidesItsText(*child))
            walk(*child, stream, insert, inLink || child->isElement("a"), spacing);
        if (insert)
            children.push_back(std::move(child));
    }
    if (insert)
        node.children = std::move(children);
}

bool blockLevel(const HtmlNode *node)
{
    static const char *const tags[] = {
        "address", "article", "aside",    "blockquote", "body",    "br",      "dd",    "details", "div",
        "dl",      "dt",      "fieldset", "figcaption", "figure",  "footer",  "form",  "h1",      "h2",
        "h3",      "h4",      "h5",       "h6",         "header",  "hr",      "html",  "li",      "main",
        "nav",     "ol",      "p",        "pre",        "section", "table",   "tbody", "td",      "tfoot",
        "th",      "thead",   "tr",       "ul",         "caption", "summary", "center"};
    if (!node || !node->isElement())
        return false;
    return std::any_of(std::begin(tags), std::end(tags),
                       [&](const char *tag) { return node->tag == QLatin1String(tag); });
}

struct Wrapper {
    qsizetype from;
    qsizetype to;
    const std::function<std::unique_ptr<HtmlNode>()> &makeMark;
    qsizetype at = 0; // stream position of the walk
    int made = 0;

    void wrap(HtmlNode &node)
    {
        std::vector<std::unique_ptr<HtmlNode>> children;
        children.reserve(node.children.size());
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            auto &child = node.children[i];
            if (child->kind == HtmlNode::Kind::element) {
                if (!hidesItsText(*child) && at < to)
                    wrap(*child);
                children.push_back(std::move(child));
                continue;
            }
            if (child->kind != HtmlNode::Kind::text) {
                children.push_back(std::move(child));
                continue;
            }
            const QString text = child->text;
            const qsizetype start = at;
            at += text.size();
            const qsizetype a = std::max(from, start) - start;
            const qsizetype b = std::min(to, at) - start;
            if (a >= b || !markable(node, i, text.mid(a, b - a))) {
                children.push_back(std::move(child));
                continue;
            }
            if (a > 0)
                children.push_back(HtmlNode::textNode(text.left(a)));
            std::unique_ptr<HtmlNode> mark = makeMark();
            mark->append(HtmlNode::textNode(text.mid(a, b - a)));
            children.push_back(std::move(mark));
            ++made;
            if (b < text.size())
                children.push_back(HtmlNode::textNode(text.mid(b)));
        }
        for (auto &child : children)
            child->parent = &node;
        node.children = std::move(children);
    }

    // A piece of white space is marked only between inline neighbours, where it is drawn as a
    // space; between blocks a mark would make a line of its own.
    static bool markable(const HtmlNode &parent, std::size_t index, const QString &piece)
    {
        if (isVisibleText(piece))
            return true;
        if (blockLevel(&parent) && (index == 0 || index + 1 >= parent.children.size()))
            return false;
        const HtmlNode *before = index > 0 ? parent.children[index - 1].get() : nullptr;
        const HtmlNode *after = index + 1 < parent.children.size() ? parent.children[index + 1].get() : nullptr;
        return before && after && !blockLevel(before) && !blockLevel(after);
    }
};

int unwrapIn(HtmlNode &node, const QString &name, const QString &value)
{
    int taken = 0;
    std::vector<std::unique_ptr<HtmlNode>> children;
    children.reserve(node.children.size());
    for (auto &child : node.children) {
        if (child->kind == HtmlNode::Kind::element)
            taken += unwrapIn(*child, name, value);
        if (child->kind == HtmlNode::Kind::element && child->hasAttribute(name) && child->attribute(name) == value) {
            ++taken;
            for (auto &inner : child->children)
                children.push_back(std::move(inner));
            continue;
        }
        children.push_back(std::move(child));
    }
    // Text pieces that a mark had split come together again.
    std::vector<std::unique_ptr<HtmlNode>> joined;
    joined.reserve(children.size());
    for (auto &child : children) {
        if (child->kind == HtmlNode::Kind::text && !joined.empty() && joined.back()->kind == HtmlNode::Kind::text) {
            joined.back()->text += child->text;
            continue;
        }
        joined.push_back(std::move(child));
    }
    for (auto &child : joined)
        child->parent = &node;
    node.children = std::move(joined);
    return taken;
}

} // namespace

QString TextStream::markerName(std::size_t index)
{
    return markerPrefix + QString::number(index);
}

std::optional<std::size_t> TextStream::markerIndex(QStringView name)
{
    if (!name.startsWith(markerPrefix))
        return std::nullopt;
    bool ok = false;
    const qulonglong index = name.mid(markerPrefix.size()).toULongLong(&ok);
    return ok ? std::optional<std::size_t>(index) : std::nullopt;
}

TextStream textStreamOf(const HtmlNode &body)
{
    TextStream stream;
    walk(const_cast<HtmlNode &>(body), stream, false, false, 0); // a walk without markers changes nothing
    return stream;
}

TextStream insertTextMarkers(HtmlNode &body, qsizetype spacing)
{
    TextStream stream;
    walk(body, stream, true, false, spacing);
    return stream;
}

qsizetype alignToStream(const TextStream &stream, std::size_t marker, QStringView drawn)
{
    if (marker >= stream.markerStarts.size())
        return -1;
    const QString &text = stream.text;
    const qsizetype n = text.size();
    qsizetype j = stream.markerStarts[marker];
    auto skipSpace = [&] {
        while (j < n && asciiSpace(text[j]))
            ++j;
    };
    constexpr qsizetype window = 32; // how far a drawn character is looked for when it differs
    for (QChar c : drawn) {
        const char16_t u = c.unicode();
        if (u == 0xFFFC || u == 0xFDD0 || u == 0xFDD1)
            continue; // a picture, or a table's frame: no text of the page
        if (u == u' ' || u == 0x2028 || u == 0x2029 || u == u'\t' || u == u'\n') {
            skipSpace(); // folded white space, or the break between blocks
            continue;
        }
        if (j < n && text[j] == c) {
            ++j;
            continue;
        }
        skipSpace();
        if (j < n && text[j] == c) {
            ++j;
            continue;
        }
        // Text the page changed on its way to QTextDocument (a bullet's space, an escaped space):
        // find the character a little further on, or leave the position where it is.
        const qsizetype found = text.indexOf(c, j);
        if (found >= 0 && found - j <= window)
            j = found + 1;
    }
    return j;
}

int wrapTextRange(HtmlNode &body, qsizetype from, qsizetype to,
                  const std::function<std::unique_ptr<HtmlNode>()> &makeMark)
{
    if (from >= to)
        return 0;
    Wrapper wrapper{from, to, makeMark};
    wrapper.wrap(body);
    return wrapper.made;
}

int unwrapElements(HtmlNode &body, const QString &name, const QString &value)
{
    return unwrapIn(body, name, value);
}

namespace {

struct Encloser {
    qsizetype from;
    qsizetype to;
    const QString &name;
    qsizetype at = 0;
    std::optional<QStringList> common; // none until the first visible run inside the range

    void walk(const HtmlNode &node)
    {
        for (const auto &child : node.children) {
            if (at >= to)
                return;
            if (child->kind == HtmlNode::Kind::element) {
                if (!hidesItsText(*child))
                    walk(*child);
                continue;
            }
            if (child->kind != HtmlNode::Kind::text)
                continue;
            const qsizetype start = at;
            at += child->text.size();
            const qsizetype a = std::max(from, start) - start;
            const qsizetype b = std::min(to, at) - start;
            if (a >= b || !isVisibleText(child->text.mid(a, b - a)))
                continue;
            QStringList values;
            for (const HtmlNode *up = child->parent; up; up = up->parent)
                if (up->kind == HtmlNode::Kind::element && up->hasAttribute(name))
                    values << up->attribute(name);
            if (!common) {
                common = values;
                continue;
            }
            common->erase(
                std::remove_if(common->begin(), common->end(), [&](const QString &v) { return !values.contains(v); }),
                common->end());
        }
    }
};

struct ValueRanges {
    const QString &name;
    qsizetype at = 0;
    QHash<QString, std::pair<qsizetype, qsizetype>> ranges;

    void walk(const HtmlNode &node, const QStringList &inside)
    {
        for (const auto &child : node.children) {
            if (child->kind == HtmlNode::Kind::element) {
                if (hidesItsText(*child))
                    continue;
                if (child->hasAttribute(name)) {
                    QStringList deeper = inside;
                    deeper << child->attribute(name);
                    walk(*child, deeper);
                } else {
                    walk(*child, inside);
                }
                continue;
            }
            if (child->kind != HtmlNode::Kind::text)
                continue;
            const qsizetype start = at;
            at += child->text.size();
            if (child->text.isEmpty())
                continue;
            for (const QString &value : inside) {
                auto found = ranges.find(value);
                if (found == ranges.end())
                    ranges.insert(value, {start, at});
                else
                    found->second = at;
            }
        }
    }
};

} // namespace

QHash<QString, std::pair<qsizetype, qsizetype>> rangesOfValues(const HtmlNode &body, const QString &name)
{
    ValueRanges walker{name, 0, {}};
    walker.walk(body, {});
    return std::move(walker.ranges);
}

QStringList enclosingValues(const HtmlNode &body, qsizetype from, qsizetype to, const QString &name)
{
    Encloser encloser{from, to, name, 0, std::nullopt};
    encloser.walk(body);
    return encloser.common.value_or(QStringList());
}

QString storedBodyText(HtmlDocument &document)
{
    QString text;
    for (const auto &part : document.root().children)
        if (part->isElement("head"))
            text += HtmlDocument::serializeChildren(*part);
    return text + HtmlDocument::serializeChildren(*document.body());
}

} // namespace qly
