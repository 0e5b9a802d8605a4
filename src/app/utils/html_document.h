// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace qly {

// A parsed HTML document as a small tree that can be changed and written back. Parsing follows
// the HTML standard (malformed markup is repaired, never rejected); writing follows the
// standard's fragment serialisation, so `&nbsp;` and double-quoted attributes come back as they
// were and a second parse gives the same tree.
struct HtmlNode {
    enum class Kind { element, text, comment };
    // Elements inside <svg> and <math> belong to those vocabularies, where HTML's void and
    // raw-text rules do not apply.
    enum class Namespace { html, svg, mathml };
    Kind kind = Kind::text;
    Namespace ns = Namespace::html;
    QString tag; // as written out: lower case, SVG's camel case
    // Qualified names as written out ("href", "xlink:href", "xmlns:xlink").
    std::vector<std::pair<QString, QString>> attributes;
    QString text; // decoded, for text and comments
    std::vector<std::unique_ptr<HtmlNode>> children;
    HtmlNode *parent = nullptr;

    // An HTML element (of that name).
    bool isElement(const char *name = nullptr) const
    {
        return kind == Kind::element && ns == Namespace::html && (!name || tag == QLatin1String(name));
    }
    QString attribute(const QString &name) const;
    bool hasAttribute(const QString &name) const;
    void setAttribute(const QString &name, const QString &value);
    void removeAttribute(const QString &name);
    bool hasClass(const QString &name) const;
    // All text inside, in order.
    QString textContent() const;
    HtmlNode *append(std::unique_ptr<HtmlNode> child);
    std::unique_ptr<HtmlNode> take(HtmlNode *child);
    // Calls f for every descendant element in document order. f may change the element's
    // attributes and children (its new children are visited), but not its place.
    void forEachElement(const std::function<void(HtmlNode &)> &f);
    void visitElements(const std::function<void(const HtmlNode &)> &f) const;

    static std::unique_ptr<HtmlNode> element(const QString &tag);
    static std::unique_ptr<HtmlNode> textNode(const QString &text);
};

class HtmlDocument final {
public:
    // Elements nested deeper than this are left out of the tree, their content kept in their
    // ancestor at this depth: every pass over the tree can then recurse safely. Real pages
    // nest a few dozen levels at most.
    static constexpr int maxDepth = 200;
    // What the parser itself is given (see boundNesting): the elements its input may open, and
    // the formatting elements it may keep open to reopen in every new block.
    static constexpr int maxSourceDepth = 256;
    // Elements beyond this many give their content to their parent, as deep ones do: every later
    // pass, and QTextDocument::setHtml, then works on a tree of bounded size.
    static constexpr int maxElements = 100000;
    static constexpr int maxUnclosedFormatting = 8;

    // Any input gives a document; parse errors are not recorded (the parser's record of them
    // grows with the square of a broken input).
    static HtmlDocument parse(const QString &html);
    // A deep copy: changing it leaves this document as it is.
    HtmlDocument clone() const;

    HtmlNode &root() { return *m_html; }
    const HtmlNode &root() const { return *m_html; }
    HtmlNode *body() const { return m_body; }
    // The whole document: <html><head>…</head><body>…</body></html>.
    QString serialize() const;
    static QString serialize(const HtmlNode &node);
    // The whole document, with the content of each element in `standIns` written as its text.
    QString serialize(const std::unordered_map<const HtmlNode *, QString> &standIns) const;
    static QString serializeChildren(const HtmlNode &node);

private:
    std::unique_ptr<HtmlNode> m_html;
    HtmlNode *m_body = nullptr;
};

} // namespace qly
