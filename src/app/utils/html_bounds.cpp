// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "html_bounds.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>
#include <vector>

namespace qly {

namespace {

// Attributes a start tag keeps: the parser compares each new attribute with all before it.
constexpr int maxAttributes = 64;

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// The tokenizer's white space (a carriage return reaches it as a line feed).
bool isTagSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\t' || u == u'\n' || u == u'\f' || u == u' ' || u == u'\r';
}

// The tokenizer lower-cases ASCII letters only: "</B\u00c4>" does not end "<b\u00e4>".
QChar asciiLower(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ? QChar(c.unicode() + 32) : c;
}

QString asciiLowered(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = asciiLower(text[i]);
    return out;
}

// Whether the text at `at` is `lower` in any case of its ASCII letters.
template <typename Lower>
bool startsWithCaseless(QStringView text, qsizetype at, Lower lower)
{
    if (at + lower.size() > text.size())
        return false;
    for (qsizetype i = 0; i < lower.size(); ++i)
        if (asciiLower(text[at + i]) != QChar(lower[i]))
            return false;
    return true;
}

const QSet<QString> &voidElements()
{
    static const QSet<QString> set{"area",  "base",  "basefont", "bgsound", "br",    "col",    "embed",
                                   "frame", "hr",    "img",      "image",   "input", "keygen", "link",
                                   "meta",  "param", "source",   "track",   "wbr"};
    return set;
}

const QSet<QString> &formattingElements()
{
    static const QSet<QString> set{"a",    "b", "big",   "code",   "em",     "font", "i",
                                   "nobr", "s", "small", "strike", "strong", "tt",   "u"};
    return set;
}

// Elements whose start closes an open paragraph.
const QSet<QString> &closesParagraph()
{
    static const QSet<QString> set{
        "address",  "article",    "aside",   "blockquote", "center", "details", "dialog", "dir",  "div",      "dl",
        "fieldset", "figcaption", "figure",  "footer",     "form",   "h1",      "h2",     "h3",   "h4",       "h5",
        "h6",       "header",     "hgroup",  "hr",         "li",     "listing", "main",   "menu", "nav",      "ol",
        "p",        "pre",        "section", "summary",    "table",  "ul",      "dd",     "dt",   "plaintext"};
    return set;
}

// End tags that close their element only when it is in scope, and all open inside it.
const QSet<QString> &endsInScope()
{
    static const QSet<QString> set{
        "address", "article", "aside",    "blockquote", "button",   "center",  "details", "dialog", "dir",
        "div",     "dl",      "fieldset", "figcaption", "figure",   "footer",  "header",  "hgroup", "listing",
        "main",    "menu",    "nav",      "ol",         "pre",      "section", "summary", "ul",     "form",
        "p",       "li",      "dd",       "dt",         "h1",       "h2",      "h3",      "h4",     "h5",
        "h6",      "applet",  "marquee",  "object",     "table",    "tbody",   "tfoot",   "thead",  "tr",
        "td",      "th",      "caption",  "colgroup",   "template", "select"};
    return set;
}

// The elements an ordinary end tag cannot close past.
const QSet<QString> &special()
{
    static const QSet<QString> set{
        "address",  "applet",  "area",     "article", "aside",  "base",      "basefont",   "bgsound",  "blockquote",
        "body",     "br",      "button",   "caption", "center", "col",       "colgroup",   "dd",       "details",
        "dir",      "div",     "dl",       "dt",      "embed",  "fieldset",  "figcaption", "figure",   "footer",
        "form",     "frame",   "frameset", "h1",      "h2",     "h3",        "h4",         "h5",       "h6",
        "head",     "header",  "hgroup",   "hr",      "html",   "iframe",    "img",        "input",    "li",
        "link",     "listing", "main",     "marquee", "menu",   "meta",      "nav",        "noembed",  "noframes",
        "noscript", "object",  "ol",       "p",       "param",  "plaintext", "pre",        "script",   "section",
        "select",   "source",  "style",    "summary", "table",  "tbody",     "td",         "template", "textarea",
        "tfoot",    "th",      "thead",    "title",   "tr",     "track",     "ul",         "wbr",      "xmp"};
    return set;
}

// Start tags that end SVG or MathML content and go back to HTML.
const QSet<QString> &leavesForeignContent()
{
    static const QSet<QString> set{
        "b",     "big",   "blockquote", "body",   "br",   "center", "code",  "dd", "div",  "dl",   "dt",
        "em",    "embed", "h1",         "h2",     "h3",   "h4",     "h5",    "h6", "head", "hr",   "i",
        "img",   "li",    "listing",    "menu",   "meta", "nobr",   "ol",    "p",  "pre",  "ruby", "s",
        "small", "span",  "strong",     "strike", "sub",  "sup",    "table", "tt", "u",    "ul",   "var"};
    return set;
}

const QSet<QString> &tableElements()
{
    static const QSet<QString> set{"caption", "table", "tbody", "tfoot", "thead", "tr", "td", "th"};
    return set;
}

// Elements whose start tag switches the tokenizer to text that only its own end tag ends.
enum class TextMode { markup, rawText, script, plainText };

TextMode textModeOf(const QString &name)
{
    static const QSet<QString> raw{"style", "xmp", "iframe", "noembed", "noframes", "textarea", "title"};
    if (name == QLatin1String("script"))
        return TextMode::script;
    if (name == QLatin1String("plaintext"))
        return TextMode::plainText;
    return raw.contains(name) ? TextMode::rawText : TextMode::markup;
}

// Elements that close their own kind when opened again inside their scope, with the elements
// that bound that scope.
struct Implied {
    QStringList closes;
    QStringList scope;
};
const Implied *impliedEnd(const QString &tag)
{
    static const Implied li{{"li"}, {"ul", "ol", "table", "td", "th"}};
    static const Implied definition{{"dt", "dd"}, {"dl", "table", "td", "th"}};
    static const Implied cell{{"td", "th"}, {"tr", "table"}};
    static const Implied row{{"tr", "td", "th"}, {"table", "tbody", "thead", "tfoot"}};
    static const Implied option{{"option"}, {"select", "datalist", "optgroup"}};
    if (tag == QLatin1String("li"))
        return &li;
    if (tag == QLatin1String("dt") || tag == QLatin1String("dd"))
        return &definition;
    if (tag == QLatin1String("td") || tag == QLatin1String("th"))
        return &cell;
    if (tag == QLatin1String("tr"))
        return &row;
    if (tag == QLatin1String("option"))
        return &option;
    return nullptr;
}

enum class Namespace { html, svg, mathml };

struct Attribute {
    qsizetype nameFrom = 0, nameTo = 0, valueFrom = 0, valueTo = 0;
};

// One start or end tag as the tokenizer reads it.
struct Tag {
    bool endTag = false;
    QString name;
    bool selfClosing = false;
    qsizetype end = -1; // just past its ">"
    qsizetype cut = -1; // where the attribute beyond maxAttributes starts, or -1
    int attributeCount = 0;
    std::vector<Attribute> attributes; // the first maxAttributes
};

struct OpenElement {
    QString name;
    Namespace ns = Namespace::html;
    bool htmlStarts = false; // an integration point: start tags inside follow the HTML rules
    bool mathText = false;   // a MathML text integration point (not for mglyph, malignmark)
};

class Bounder {
public:
    Bounder(const QString &html, int maxDepth, int maxFormatting, std::vector<HtmlTagToken> *tags = nullptr)
        : m_in(html), m_maxDepth(maxDepth), m_maxFormatting(maxFormatting), m_tags(tags)
    {
    }

    QString run()
    {
        const qsizetype n = m_in.size();
        qsizetype copied = 0; // m_in[copied, at) is still to be copied
        qsizetype at = 0;
        Tag tag;
        while (at < n) {
            const qsizetype lt = m_in.indexOf(QLatin1Char('<'), at);
            if (lt < 0 || lt + 1 >= n)
                break;
            const QChar next = m_in.at(lt + 1);
            if (next == QLatin1Char('!')) {
                at = declarationEnd(lt);
                continue;
            }
            if (next == QLatin1Char('?')) {
                at = bogusCommentEnd(lt + 1);
                continue;
            }
            if (next == QLatin1Char('/')) {
                if (lt + 2 >= n)
                    break;
                const QChar first = m_in.at(lt + 2);
                if (first == QLatin1Char('>')) {
                    at = lt + 3; // "</>" is dropped
                } else if (!isAsciiLetter(first)) {
                    at = bogusCommentEnd(lt + 2);
                } else {
                    readTag(lt + 2, true, tag);
                    if (tag.end < 0) {
                        cutUnended(tag, lt, copied);
                        break; // a tag the text ends inside is dropped, and all after it
                    }
                    record(tag, lt);
                    endTag(tag.name);
                    cutAttributes(tag, copied);
                    at = tag.end;
                }
                continue;
            }
            if (!isAsciiLetter(next)) {
                at = lt + 1;
                continue;
            }
            readTag(lt + 1, false, tag);
            if (tag.end < 0) {
                cutUnended(tag, lt, copied);
                break;
            }
            record(tag, lt);
            TextMode mode = TextMode::markup;
            if (!startTag(tag, mode)) {
                // Left out: the text before it is copied, the tag itself is not.
                m_out += QStringView(m_in).mid(copied, lt - copied);
                copied = tag.end;
                m_changed = true;
            } else {
                cutAttributes(tag, copied);
            }
            at = tag.end;
            if (mode == TextMode::plainText)
                break; // nothing after it is markup
            if (mode == TextMode::rawText)
                at = rawTextEnd(tag.name, at);
            else if (mode == TextMode::script)
                at = scriptEnd(at);
        }
        if (!m_changed)
            return m_in;
        m_out += QStringView(m_in).mid(copied);
        return m_out;
    }

private:
    // A tag of too many attributes keeps the first ones (end tags have attributes too, which the
    // tokenizer compares all the same), and stays self-closing: in SVG and MathML that decides
    // whether it opens an element.
    void cutAttributes(const Tag &tag, qsizetype &copied)
    {
        if (tag.cut < 0)
            return;
        m_out += QStringView(m_in).mid(copied, tag.cut - copied);
        m_out += tag.selfClosing ? QLatin1String("/>") : QLatin1String(">");
        copied = tag.end;
        m_changed = true;
    }

    // The tokenizer drops a tag the text ends inside, but only after comparing each of its
    // attributes with all the ones before it: one of too many goes now, with the rest of the text.
    void cutUnended(const Tag &tag, qsizetype lt, qsizetype &copied)
    {
        if (tag.cut < 0)
            return;
        m_out += QStringView(m_in).mid(copied, lt - copied);
        copied = m_in.size();
        m_changed = true;
    }

    void record(const Tag &tag, qsizetype lt)
    {
        if (m_tags)
            m_tags->push_back({tag.endTag, tag.name, lt});
    }

    // Reads the tag whose name starts at `from` with the tokenizer's states for tag names and
    // attributes; tag.end is -1 when the text ends inside it.
    void readTag(qsizetype from, bool endTag, Tag &tag) const
    {
        const qsizetype n = m_in.size();
        tag.endTag = endTag;
        tag.selfClosing = false;
        tag.end = -1;
        tag.cut = -1;
        tag.attributeCount = 0;
        tag.attributes.clear();
        qsizetype i = from;
        while (i < n && !isTagSpace(m_in.at(i)) && m_in.at(i) != QLatin1Char('/') && m_in.at(i) != QLatin1Char('>'))
            ++i;
        tag.name = asciiLowered(QStringView(m_in).mid(from, i - from));
        enum class State {
            beforeName,
            name,
            afterName,
            beforeValue,
            doubleQuoted,
            singleQuoted,
            unquoted,
            afterQuoted,
            selfClosing
        };
        State state = State::beforeName;
        Attribute attribute;
        auto startAttribute = [&](qsizetype at) {
            if (++tag.attributeCount == maxAttributes + 1)
                tag.cut = at;
            attribute = {at, at, 0, 0};
        };
        auto endName = [&](qsizetype at) {
            attribute.nameTo = at;
            if (tag.attributeCount <= maxAttributes)
                tag.attributes.push_back(attribute);
        };
        auto endValue = [&](qsizetype valueFrom, qsizetype at) {
            if (tag.attributeCount <= maxAttributes && !tag.attributes.empty()) {
                tag.attributes.back().valueFrom = valueFrom;
                tag.attributes.back().valueTo = at;
            }
        };
        qsizetype valueFrom = 0;
        for (; i < n; ++i) {
            const QChar c = m_in.at(i);
            const bool space = isTagSpace(c);
            switch (state) {
            case State::beforeName:
                if (space)
                    break;
                if (c == QLatin1Char('/')) {
                    state = State::selfClosing;
                } else if (c == QLatin1Char('>')) {
                    tag.end = i + 1;
                    return;
                } else { // anything else, "=" and quotes included, starts a name
                    startAttribute(i);
                    state = State::name;
                }
                break;
            case State::name:
                if (space || c == QLatin1Char('/') || c == QLatin1Char('=') || c == QLatin1Char('>')) {
                    endName(i);
                    if (c == QLatin1Char('>')) {
                        tag.end = i + 1;
                        return;
                    }
                    state = space ? State::afterName : c == QLatin1Char('/') ? State::selfClosing : State::beforeValue;
                }
                break;
            case State::afterName:
                if (space)
                    break;
                if (c == QLatin1Char('/')) {
                    state = State::selfClosing;
                } else if (c == QLatin1Char('=')) {
                    state = State::beforeValue;
                } else if (c == QLatin1Char('>')) {
                    tag.end = i + 1;
                    return;
                } else {
                    startAttribute(i);
                    state = State::name;
                }
                break;
            case State::beforeValue:
                if (space)
                    break;
                if (c == QLatin1Char('>')) {
                    tag.end = i + 1;
                    return;
                }
                if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                    state = c == QLatin1Char('"') ? State::doubleQuoted : State::singleQuoted;
                    valueFrom = i + 1;
                } else {
                    state = State::unquoted;
                    valueFrom = i;
                }
                break;
            case State::doubleQuoted:
            case State::singleQuoted:
                if (c == QLatin1Char(state == State::doubleQuoted ? '"' : '\'')) {
                    endValue(valueFrom, i);
                    state = State::afterQuoted;
                }
                break;
            case State::unquoted:
                if (space || c == QLatin1Char('>')) {
                    endValue(valueFrom, i);
                    if (c == QLatin1Char('>')) {
                        tag.end = i + 1;
                        return;
                    }
                    state = State::beforeName;
                }
                break;
            case State::afterQuoted:
                if (c == QLatin1Char('>')) {
                    tag.end = i + 1;
                    return;
                }
                if (c == QLatin1Char('/')) {
                    state = State::selfClosing;
                } else {
                    if (!space)
                        --i; // read again as the start of an attribute's name
                    state = State::beforeName;
                }
                break;
            case State::selfClosing:
                if (c == QLatin1Char('>')) {
                    tag.selfClosing = true;
                    tag.end = i + 1;
                    return;
                }
                --i;
                state = State::beforeName;
                break;
            }
        }
    }

    const Attribute *findAttribute(const Tag &tag, QLatin1StringView name) const
    {
        for (const Attribute &a : tag.attributes)
            if (a.nameTo - a.nameFrom == name.size() && startsWithCaseless(m_in, a.nameFrom, name))
                return &a;
        return nullptr;
    }

    QStringView attributeValue(const Tag &tag, QLatin1StringView name) const
    {
        const Attribute *a = findAttribute(tag, name);
        return a ? QStringView(m_in).mid(a->valueFrom, a->valueTo - a->valueFrom) : QStringView();
    }

    bool hasAttribute(const Tag &tag, QLatin1StringView name) const { return findAttribute(tag, name) != nullptr; }

    // Just past the ">" that ends a bogus comment whose text starts at `from`.
    qsizetype bogusCommentEnd(qsizetype from) const
    {
        const qsizetype end = m_in.indexOf(QLatin1Char('>'), from);
        return end < 0 ? m_in.size() : end + 1;
    }

    // Just past a comment, DOCTYPE, CDATA section or bogus comment opened by "<!" at `lt`.
    qsizetype declarationEnd(qsizetype lt) const
    {
        const qsizetype n = m_in.size();
        if (QStringView(m_in).mid(lt + 2, 2) == QLatin1String("--")) {
            // "<!-->" and "<!--->" are whole comments; otherwise "-->" or "--!>" ends one.
            qsizetype from = lt + 4;
            if (from < n && m_in.at(from) == QLatin1Char('>'))
                return from + 1;
            if (from + 1 < n && m_in.at(from) == QLatin1Char('-') && m_in.at(from + 1) == QLatin1Char('>'))
                return from + 2;
            for (;;) {
                const qsizetype dashes = m_in.indexOf(QLatin1String("--"), from);
                if (dashes < 0)
                    return n;
                if (dashes + 2 < n && m_in.at(dashes + 2) == QLatin1Char('>'))
                    return dashes + 3;
                if (dashes + 3 < n && m_in.at(dashes + 2) == QLatin1Char('!') && m_in.at(dashes + 3) == QLatin1Char('>'))
                    return dashes + 4;
                from = dashes + 1;
            }
        }
        // CDATA sections exist only inside SVG and MathML; in HTML "<![CDATA[" opens a bogus comment.
        if (QStringView(m_in).mid(lt + 2, 7) == QLatin1String("[CDATA[") && !m_open.empty() &&
            m_open.back().ns != Namespace::html) {
            const qsizetype end = m_in.indexOf(QLatin1String("]]>"), lt + 9);
            return end < 0 ? n : end + 3;
        }
        return bogusCommentEnd(lt + 2); // DOCTYPE ends at the first ">" too, even inside quotes
    }

    // Whether the text at `at` is `lower` in any case of its ASCII letters, followed by what ends
    // a tag name.
    bool nameAt(qsizetype at, QStringView lower) const
    {
        const qsizetype after = at + lower.size();
        if (after >= m_in.size() || !startsWithCaseless(m_in, at, lower))
            return false;
        const QChar c = m_in.at(after);
        return isTagSpace(c) || c == QLatin1Char('/') || c == QLatin1Char('>');
    }

    // Where the raw text or RCDATA that follows `<name>` ends: at its own end tag.
    qsizetype rawTextEnd(const QString &name, qsizetype from) const
    {
        for (;;) {
            const qsizetype end = m_in.indexOf(QLatin1String("</"), from);
            if (end < 0)
                return m_in.size();
            if (nameAt(end + 2, name))
                return end;
            from = end + 2;
        }
    }

    // Where a script's text ends, by the tokenizer's script data states: after "<!--" a
    // "<script" makes the next "</script>" part of the text, until a "-->".
    qsizetype scriptEnd(qsizetype from) const
    {
        static const QString script = QStringLiteral("script");
        const qsizetype n = m_in.size();
        const auto at = [&](qsizetype i) { return i < n ? m_in.at(i) : QChar(); };
        enum class State { data, escaped, escapedDash, escapedDashDash, doubleEscaped, doubleDash, doubleDashDash };
        State state = State::data;
        for (qsizetype i = from; i < n; ++i) {
            const QChar c = m_in.at(i);
            switch (state) {
            case State::data:
                if (c == QLatin1Char('<')) {
                    if (at(i + 1) == QLatin1Char('/') && nameAt(i + 2, script))
                        return i;
                    if (at(i + 1) == QLatin1Char('!') && at(i + 2) == QLatin1Char('-') &&
                        at(i + 3) == QLatin1Char('-')) {
                        state = State::escapedDashDash;
                        i += 3;
                    }
                }
                break;
            case State::escaped:
            case State::escapedDash:
            case State::escapedDashDash:
                if (c == QLatin1Char('-')) {
                    state = state == State::escaped ? State::escapedDash : State::escapedDashDash;
                } else if (c == QLatin1Char('>') && state == State::escapedDashDash) {
                    state = State::data;
                } else if (c == QLatin1Char('<')) {
                    state = State::escaped;
                    if (at(i + 1) == QLatin1Char('/') && nameAt(i + 2, script))
                        return i;
                    if (nameAt(i + 1, script)) {
                        state = State::doubleEscaped;
                        i += 1 + script.size();
                    }
                } else {
                    state = State::escaped;
                }
                break;
            case State::doubleEscaped:
            case State::doubleDash:
            case State::doubleDashDash:
                if (c == QLatin1Char('-')) {
                    state = state == State::doubleEscaped ? State::doubleDash : State::doubleDashDash;
                } else if (c == QLatin1Char('>') && state == State::doubleDashDash) {
                    state = State::data;
                } else {
                    state = State::doubleEscaped;
                    if (c == QLatin1Char('<') && at(i + 1) == QLatin1Char('/') && nameAt(i + 2, script)) {
                        state = State::escaped;
                        i += 2 + script.size();
                    }
                }
                break;
            }
        }
        return n;
    }

    void pop()
    {
        const OpenElement &top = m_open.back();
        --m_openCount[top.name];
        if (!m_modes.empty() && m_modes.back() == m_open.size() - 1)
            m_modes.pop_back();
        m_open.pop_back();
    }

    // Pops the open elements down to (and without) index `keep`.
    void popTo(std::size_t keep, bool closesFormatting)
    {
        while (m_open.size() > keep) {
            if (closesFormatting && m_open.back().ns == Namespace::html &&
                formattingElements().contains(m_open.back().name))
                unclosed(m_open.back().name, -1);
            pop();
        }
    }

    // The index of the innermost open HTML `names` element inside the scope, or -1. Most tags
    // find none of their kind open and answer at once.
    qsizetype findInScope(const QStringList &names, const QStringList &scope) const
    {
        if (std::none_of(names.begin(), names.end(), [&](const QString &name) { return m_openCount.value(name) > 0; }))
            return -1;
        for (std::size_t i = m_open.size(); i-- > 0;) {
            if (m_open[i].ns != Namespace::html) {
                if (isIntegrationPoint(m_open[i]))
                    return -1; // where HTML goes on inside SVG or MathML, a scope ends
                continue;
            }
            if (names.contains(m_open[i].name))
                return static_cast<qsizetype>(i);
            if (scope.contains(m_open[i].name))
                return -1;
        }
        return -1;
    }

    static bool isIntegrationPoint(const OpenElement &element)
    {
        return element.htmlStarts || element.mathText ||
               (element.ns == Namespace::mathml && element.name == QLatin1String("annotation-xml"));
    }

    qsizetype innermost(const QString &name) const
    {
        if (m_openCount.value(name) <= 0)
            return -1;
        for (std::size_t i = m_open.size(); i-- > 0;)
            if (m_open[i].name == name && m_open[i].ns == Namespace::html)
                return static_cast<qsizetype>(i);
        return -1;
    }

    // The parser's "in select" mode: a select is open and no template inside it.
    bool inSelect() const { return !m_modes.empty() && m_open[m_modes.back()].name == QLatin1String("select"); }

    // Its "in select in table" mode: a table is open outside the select, with no template between.
    bool selectInTable() const
    {
        for (std::size_t i = m_modes.back(); i-- > 0;) {
            if (m_open[i].ns != Namespace::html)
                continue;
            if (m_open[i].name == QLatin1String("table"))
                return true;
            if (m_open[i].name == QLatin1String("template"))
                return false;
        }
        return false;
    }

    void unclosed(const QString &name, int change)
    {
        int &count = m_formatting[name];
        if (change < 0 && count == 0)
            return;
        count += change;
        m_formattingTotal += change;
    }

    bool push(const QString &name, Namespace ns, const Tag &tag)
    {
        if (static_cast<int>(m_open.size()) >= m_maxDepth)
            return false;
        OpenElement element{name, ns, false, false};
        if (ns == Namespace::svg)
            element.htmlStarts = name == QLatin1String("foreignobject") || name == QLatin1String("desc") ||
                                 name == QLatin1String("title");
        if (ns == Namespace::mathml) {
            static const QSet<QString> text{"mi", "mo", "mn", "ms", "mtext"};
            element.mathText = text.contains(name);
            if (name == QLatin1String("annotation-xml")) {
                const QString encoding = asciiLowered(attributeValue(tag, QLatin1StringView("encoding")));
                element.htmlStarts = encoding == QLatin1String("text/html") ||
                                     encoding == QLatin1String("application/xhtml+xml");
            }
        }
        if (ns == Namespace::html && (name == QLatin1String("select") || name == QLatin1String("template")))
            m_modes.push_back(m_open.size());
        m_open.push_back(std::move(element));
        ++m_openCount[name];
        return true;
    }

    bool startsFollowHtml(const Tag &tag) const
    {
        if (m_open.empty())
            return true;
        const OpenElement &top = m_open.back();
        if (top.ns == Namespace::html || top.htmlStarts)
            return true;
        if (top.mathText && tag.name != QLatin1String("mglyph") && tag.name != QLatin1String("malignmark"))
            return true;
        return top.ns == Namespace::mathml && top.name == QLatin1String("annotation-xml") &&
               tag.name == QLatin1String("svg");
    }

    // Whether the start tag stays, and how the tokenizer reads the text after it.
    bool startTag(const Tag &tag, TextMode &mode)
    {
        const QString &name = tag.name;
        if (!startsFollowHtml(tag)) {
            const bool leaves = leavesForeignContent().contains(name) ||
                                (name == QLatin1String("font") && (hasAttribute(tag, QLatin1StringView("color")) ||
                                                                   hasAttribute(tag, QLatin1StringView("face")) ||
                                                                   hasAttribute(tag, QLatin1StringView("size"))));
            if (!leaves) // an SVG or MathML element: raw text and void elements are HTML's alone
                return tag.selfClosing || push(name, m_open.back().ns, tag);
            while (!m_open.empty() && m_open.back().ns != Namespace::html && !m_open.back().htmlStarts &&
                   !m_open.back().mathText)
                pop();
        }
        if (inSelect()) {
            // Only these tags do anything inside a select; the parser ignores the rest.
            const std::size_t select = m_modes.back();
            if (name == QLatin1String("select")) {
                popTo(select, false);
                return true;
            }
            const bool leavesSelect = name == QLatin1String("input") || name == QLatin1String("keygen") ||
                                      name == QLatin1String("textarea") ||
                                      (tableElements().contains(name) && selectInTable());
            if (leavesSelect) {
                popTo(select, false);
            } else if (name == QLatin1String("option") || name == QLatin1String("optgroup")) {
                if (m_open.back().name == QLatin1String("option"))
                    pop();
                if (name == QLatin1String("optgroup") && m_open.back().name == QLatin1String("optgroup"))
                    pop();
                return push(name, Namespace::html, tag);
            } else if (name == QLatin1String("script")) {
                mode = TextMode::script;
                return push(name, Namespace::html, tag);
            } else if (name != QLatin1String("template")) {
                return true;
            }
        }
        // A page is a body: a frameset would make the parser ignore all but frames from there on,
        // which is no page, and a reading of the text the pass could not follow.
        if (name == QLatin1String("frameset"))
            return false;
        // The document's own elements exist once; their tags in a page only add attributes.
        if (name == QLatin1String("html") || name == QLatin1String("head") || name == QLatin1String("body"))
            return true;
        // Table parts outside a table (or a template) are ignored.
        static const QSet<QString> tableParts{"caption", "col", "colgroup", "tbody", "tfoot",
                                              "thead",   "tr",  "td",       "th"};
        if (tableParts.contains(name) && innermost(QStringLiteral("table")) < 0 &&
            innermost(QStringLiteral("template")) < 0)
            return true;
        static const QStringList paragraph{"p"};
        static const QStringList paragraphScope{"button", "table",  "td",      "th",  "caption",
                                                "applet", "object", "marquee", "html"};
        if (closesParagraph().contains(name))
            if (const qsizetype p = findInScope(paragraph, paragraphScope); p >= 0)
                popTo(static_cast<std::size_t>(p), false);
        if (const Implied *implied = impliedEnd(name))
            if (const qsizetype own = findInScope(implied->closes, implied->scope); own >= 0)
                popTo(static_cast<std::size_t>(own), name == QLatin1String("td") || name == QLatin1String("th"));
        if (voidElements().contains(name))
            return true;
        const bool formatting = formattingElements().contains(name);
        if (formatting && m_formattingTotal >= m_maxFormatting)
            return false;
        if (name == QLatin1String("svg") || name == QLatin1String("math")) {
            const Namespace ns = name == QLatin1String("svg") ? Namespace::svg : Namespace::mathml;
            return tag.selfClosing || push(name, ns, tag);
        }
        if (!push(name, Namespace::html, tag))
            return false;
        if (formatting)
            unclosed(name, +1);
        mode = textModeOf(name);
        return true;
    }

    void endTag(const QString &name)
    {
        if (!m_open.empty() && m_open.back().ns != Namespace::html) {
            // In SVG and MathML an end tag closes the innermost foreign element of its name; one
            // that finds an HTML element first is read by the HTML rules.
            for (std::size_t i = m_open.size(); i-- > 0 && m_open[i].ns != Namespace::html;) {
                if (m_open[i].name == name) {
                    popTo(i, false);
                    return;
                }
            }
        }
        // The end of a script, style or other raw text closes its element in any mode.
        if (!m_open.empty() && m_open.back().name == name && textModeOf(name) != TextMode::markup) {
            pop();
            return;
        }
        if (inSelect()) {
            const std::size_t select = m_modes.back();
            if (name == QLatin1String("select") || (tableElements().contains(name) && selectInTable() &&
                                                    findInScope({name}, {"table", "html", "template"}) >= 0)) {
                popTo(select, false);
                if (name == QLatin1String("select"))
                    return;
            } else {
                if (name == QLatin1String("option") || name == QLatin1String("optgroup")) {
                    if (name == QLatin1String("optgroup") && m_open.back().name == QLatin1String("option") &&
                        m_open.size() >= 2 && m_open[m_open.size() - 2].name == QLatin1String("optgroup"))
                        pop();
                    if (m_open.back().name == name)
                        pop();
                }
                if (name != QLatin1String("template"))
                    return;
            }
        }
        if (name == QLatin1String("html") || name == QLatin1String("head") || name == QLatin1String("body"))
            return;
        static const QStringList scope{"applet", "caption", "html",   "table",   "td",
                                       "th",     "marquee", "object", "template"};
        if (formattingElements().contains(name)) {
            // The parser forgets a formatting element that is no longer open, and closes one in
            // scope; one behind a table, cell or object stays open, and counts.
            const qsizetype open = innermost(name);
            if (open < 0) {
                unclosed(name, -1);
            } else if (findInScope({name}, scope) >= 0) {
                unclosed(name, -1);
                popTo(static_cast<std::size_t>(open), false);
            }
            return;
        }
        if (endsInScope().contains(name)) {
            static const QStringList headings{"h1", "h2", "h3", "h4", "h5", "h6"};
            static const QStringList listScope = scope + QStringList{"ol", "ul"};
            static const QStringList buttonScope = scope + QStringList{"button"};
            static const QStringList tableScope{"html", "table", "template"};
            const bool heading = headings.contains(name);
            const QStringList &bound = name == QLatin1String("li")  ? listScope
                                       : name == QLatin1String("p") ? buttonScope
                                       : tableElements().contains(name) && name != QLatin1String("td") &&
                                               name != QLatin1String("th") && name != QLatin1String("caption")
                                           ? tableScope
                                           : scope;
            const qsizetype open = findInScope(heading ? headings : QStringList{name}, bound);
            if (open < 0)
                return; // nothing of its name in scope: the parser ignores it
            // Cells and captions end the formatting opened inside them.
            const bool marker = name == QLatin1String("td") || name == QLatin1String("th") ||
                                name == QLatin1String("caption");
            popTo(static_cast<std::size_t>(open), marker);
            return;
        }
        // Any other end tag closes the innermost element of its name unless a block, table part
        // or other special element is open inside that one.
        if (m_openCount.value(name) <= 0)
            return;
        for (std::size_t i = m_open.size(); i-- > 0;) {
            if (m_open[i].name == name && m_open[i].ns == Namespace::html) {
                popTo(i, false);
                return;
            }
            if (m_open[i].ns == Namespace::html ? special().contains(m_open[i].name) : isIntegrationPoint(m_open[i]))
                return;
        }
    }

    const QString &m_in;
    const int m_maxDepth;
    const int m_maxFormatting;
    std::vector<HtmlTagToken> *m_tags;
    QString m_out;
    bool m_changed = false;
    std::vector<OpenElement> m_open;
    std::vector<std::size_t> m_modes; // open select and template elements, by index
    QHash<QString, int> m_openCount;  // open elements by name
    QHash<QString, int> m_formatting;
    int m_formattingTotal = 0;
};

} // namespace

QString boundNesting(const QString &html, int maxDepth, int maxFormatting)
{
    return Bounder(html, maxDepth, maxFormatting).run();
}

std::vector<HtmlTagToken> scanHtmlTags(const QString &html)
{
    std::vector<HtmlTagToken> tags;
    Bounder(html, std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), &tags).run();
    return tags;
}

} // namespace qly
