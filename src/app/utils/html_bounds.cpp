#include "html_bounds.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace qly {

namespace {

// Attributes a start tag keeps: the parser compares each new attribute with all before it.
constexpr int maxAttributes = 64;

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char(':');
}

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

const QSet<QString> &voidElements()
{
    static const QSet<QString> set{"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "img",
                                   "image", "input", "keygen", "link", "meta", "param", "source", "track", "wbr"};
    return set;
}

const QSet<QString> &rawTextElements()
{
    static const QSet<QString> set{"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes", "noscript"};
    return set;
}

const QSet<QString> &formattingElements()
{
    static const QSet<QString> set{"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"};
    return set;
}

// Elements whose start closes an open paragraph.
const QSet<QString> &closesParagraph()
{
    static const QSet<QString> set{"address", "article", "aside", "blockquote", "center", "details", "dialog", "dir",
                                   "div", "dl", "fieldset", "figcaption", "figure", "footer", "form", "h1", "h2", "h3",
                                   "h4", "h5", "h6", "header", "hgroup", "hr", "li", "listing", "main", "menu", "nav",
                                   "ol", "p", "pre", "section", "summary", "table", "ul", "dd", "dt", "plaintext"};
    return set;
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

class Bounder {
public:
    Bounder(const QString &html, int maxDepth, int maxFormatting)
        : m_in(html), m_maxDepth(maxDepth), m_maxFormatting(maxFormatting)
    {
    }

    QString run()
    {
        const qsizetype n = m_in.size();
        qsizetype copied = 0; // m_in[copied, at) is still to be copied
        qsizetype at = 0;
        while (at < n) {
            const qsizetype lt = m_in.indexOf(QLatin1Char('<'), at);
            if (lt < 0 || lt + 1 >= n)
                break;
            const QChar next = m_in.at(lt + 1);
            if (next == QLatin1Char('!')) {
                at = skipDeclaration(lt);
                continue;
            }
            if (next == QLatin1Char('/') && lt + 2 < n && isAsciiLetter(m_in.at(lt + 2))) {
                const qsizetype end = tagEnd(lt + 2);
                endTag(nameAt(lt + 2));
                at = end;
                continue;
            }
            if (!isAsciiLetter(next)) {
                at = lt + 1;
                continue;
            }
            const QString name = nameAt(lt + 1);
            const qsizetype end = tagEnd(lt + 1);
            if (!startTag(name)) {
                // Left out: the text before it is copied, the tag itself is not.
                m_out += QStringView(m_in).mid(copied, lt - copied);
                copied = end;
                m_changed = true;
            } else if (const qsizetype cut = attributesCut(lt + 1 + name.size(), end); cut >= 0) {
                // Too many attributes: the tag keeps the first ones.
                m_out += QStringView(m_in).mid(copied, cut - copied);
                m_out += QLatin1Char('>');
                copied = end;
                m_changed = true;
            }
            at = end;
            if (name == QLatin1String("plaintext"))
                break; // nothing after it is markup
            if (rawTextElements().contains(name))
                at = rawTextEnd(name, at);
        }
        if (!m_changed)
            return m_in;
        m_out += QStringView(m_in).mid(copied);
        return m_out;
    }

private:
    QString nameAt(qsizetype from) const
    {
        qsizetype end = from;
        while (end < m_in.size() && isNameChar(m_in.at(end)))
            ++end;
        return m_in.mid(from, end - from).toLower();
    }

    // Just past the ">" that ends the tag starting at `from` (quoted values may hold ">"), or the
    // end of the text.
    qsizetype tagEnd(qsizetype from) const
    {
        const qsizetype n = m_in.size();
        QChar quote;
        for (qsizetype i = from; i < n; ++i) {
            const QChar c = m_in.at(i);
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if ((c == QLatin1Char('"') || c == QLatin1Char('\'')) && i > from &&
                       (m_in.at(i - 1) == QLatin1Char('=') || m_in.at(i - 1).isSpace())) {
                quote = c;
            } else if (c == QLatin1Char('>')) {
                return i + 1;
            }
        }
        return n;
    }

    // Where a start tag's attributes (from `from` to the tag's end `end`) must be cut so that
    // it keeps `maxAttributes` of them, or -1 when it has no more than that.
    qsizetype attributesCut(qsizetype from, qsizetype end) const
    {
        int count = 0;
        qsizetype i = from;
        auto skipSpace = [&] {
            while (i < end && (m_in.at(i).isSpace() || m_in.at(i) == QLatin1Char('/')))
                ++i;
        };
        for (;;) {
            skipSpace();
            if (i >= end || m_in.at(i) == QLatin1Char('>'))
                return -1;
            if (++count > maxAttributes)
                return i;
            while (i < end && !m_in.at(i).isSpace() && m_in.at(i) != QLatin1Char('=') && m_in.at(i) != QLatin1Char('>'))
                ++i; // the name
            while (i < end && m_in.at(i).isSpace())
                ++i;
            if (i < end && m_in.at(i) == QLatin1Char('=')) {
                ++i;
                while (i < end && m_in.at(i).isSpace())
                    ++i;
                if (i < end && (m_in.at(i) == QLatin1Char('"') || m_in.at(i) == QLatin1Char('\''))) {
                    const QChar quote = m_in.at(i++);
                    while (i < end && m_in.at(i) != quote)
                        ++i;
                    ++i;
                } else {
                    while (i < end && !m_in.at(i).isSpace() && m_in.at(i) != QLatin1Char('>'))
                        ++i;
                }
            }
        }
    }

    qsizetype skipDeclaration(qsizetype lt) const
    {
        if (QStringView(m_in).mid(lt, 4) == QLatin1String("<!--")) {
            const qsizetype end = m_in.indexOf(QLatin1String("-->"), lt + 4);
            return end < 0 ? m_in.size() : end + 3;
        }
        const qsizetype end = m_in.indexOf(QLatin1Char('>'), lt);
        return end < 0 ? m_in.size() : end + 1;
    }

    qsizetype rawTextEnd(const QString &name, qsizetype from) const
    {
        const qsizetype end = m_in.indexOf(QStringLiteral("</") + name, from, Qt::CaseInsensitive);
        return end < 0 ? m_in.size() : end;
    }

    // Pops the open elements down to (and without) index `keep`.
    void popTo(std::size_t keep, bool closesFormatting)
    {
        while (m_open.size() > keep) {
            if (closesFormatting && formattingElements().contains(m_open.back()))
                unclosed(m_open.back(), -1);
            --m_openCount[m_open.back()];
            m_open.pop_back();
        }
    }

    // The index of the innermost open `names` element inside the scope, or -1. Most tags find
    // none of their kind open and answer at once.
    qsizetype findInScope(const QStringList &names, const QStringList &scope) const
    {
        if (std::none_of(names.begin(), names.end(), [&](const QString &name) { return m_openCount.value(name) > 0; }))
            return -1;
        for (std::size_t i = m_open.size(); i-- > 0;) {
            if (names.contains(m_open[i]))
                return static_cast<qsizetype>(i);
            if (scope.contains(m_open[i]))
                return -1;
        }
        return -1;
    }

    void unclosed(const QString &name, int change)
    {
        int &count = m_formatting[name];
        if (change < 0 && count == 0)
            return;
        count += change;
        m_formattingTotal += change;
    }

    // Whether the start tag stays.
    bool startTag(const QString &name)
    {
        static const QStringList paragraph{"p"};
        static const QStringList paragraphScope{"button", "table", "td", "th", "caption", "applet", "object", "marquee", "html"};
        if (closesParagraph().contains(name))
            if (const qsizetype p = findInScope(paragraph, paragraphScope); p >= 0)
                popTo(static_cast<std::size_t>(p), false);
        if (const Implied *implied = impliedEnd(name))
            if (const qsizetype own = findInScope(implied->closes, implied->scope); own >= 0)
                popTo(static_cast<std::size_t>(own), name == QLatin1String("td") || name == QLatin1String("th"));
        if (voidElements().contains(name))
            return true;
        const bool formatting = formattingElements().contains(name);
        if (static_cast<int>(m_open.size()) >= m_maxDepth || (formatting && m_formattingTotal >= m_maxFormatting))
            return false;
        m_open.push_back(name);
        ++m_openCount[name];
        if (formatting)
            unclosed(name, +1);
        return true;
    }

    void endTag(const QString &name)
    {
        if (formattingElements().contains(name))
            unclosed(name, -1);
        if (m_openCount.value(name) <= 0)
            return; // a stray end tag: the parser ignores it
        for (std::size_t i = m_open.size(); i-- > 0;) {
            if (m_open[i] == name) {
                // Cells and captions end the formatting opened inside them.
                const bool marker = name == QLatin1String("td") || name == QLatin1String("th") || name == QLatin1String("caption");
                popTo(i, marker);
                return;
            }
        }
    }

    const QString &m_in;
    const int m_maxDepth;
    const int m_maxFormatting;
    QString m_out;
    bool m_changed = false;
    std::vector<QString> m_open;
    QHash<QString, int> m_openCount; // open elements by name
    QHash<QString, int> m_formatting;
    int m_formattingTotal = 0;
};

} // namespace

QString boundNesting(const QString &html, int maxDepth, int maxFormatting)
{
    return Bounder(html, maxDepth, maxFormatting).run();
}

} // namespace qly
