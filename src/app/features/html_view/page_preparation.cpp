// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "page_preparation.h"
#include "app/utils/bullet_images.h"
#include "app/utils/extensions.h"
#include "app/utils/theme.h"
#include "html_renderer.h"

namespace qly {

namespace {

// The next case-insensitive occurrence of `term` at or after `from`, or -1; with `wordStarts`,
// only one that begins a word ("in" marks "in" and "inner", never "protein").
qsizetype nextMatch(const QString &text, const QString &term, qsizetype from, bool wordStarts)
{
    for (qsizetype at = text.indexOf(term, from, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(term, at + 1, Qt::CaseInsensitive))
        if (!wordStarts || at == 0 || !text.at(at - 1).isLetterOrNumber())
            return at;
    return -1;
}

// Wraps every occurrence of `term` (that begins a word, with `wordStarts`) in the text nodes
// under `node`, up to `maximumSearchMarks` in all (`marked` counts them). Each child list is built
// anew, so the pass takes time in proportion to the text and its matches.
void markTerm(HtmlNode &node, const QString &term, int &marked, bool wordStarts)
{
    std::vector<std::unique_ptr<HtmlNode>> children;
    children.reserve(node.children.size());
    for (auto &child : node.children) {
        if (child->kind == HtmlNode::Kind::element)
            markTerm(*child, term, marked, wordStarts);
        qsizetype at = child->kind == HtmlNode::Kind::text && marked < maximumSearchMarks
                           ? nextMatch(child->text, term, 0, wordStarts)
                           : -1;
        if (at < 0) {
            children.push_back(std::move(child));
            continue;
        }
        const QString &text = child->text;
        qsizetype from = 0;
        while (at >= 0) {
            if (at > from)
                children.push_back(HtmlNode::textNode(text.mid(from, at - from)));
            auto span = HtmlNode::element(QStringLiteral("span"));
            span->setAttribute(QStringLiteral("class"), QString::fromLatin1(searchMatchClass));
            span->append(HtmlNode::textNode(text.mid(at, term.size())));
            children.push_back(std::move(span));
            from = at + term.size();
            at = ++marked < maximumSearchMarks ? nextMatch(text, term, from, wordStarts) : -1;
        }
        if (from < text.size())
            children.push_back(HtmlNode::textNode(text.mid(from)));
    }
    for (auto &child : children)
        child->parent = &node;
    node.children = std::move(children);
}

// Takes out every run "<tag>&nbsp;<tag>" (a tag being "<" up to the next ">"), leftmost first,
// in one pass over the text.
QString withoutSpacers(const QString &text)
{
    static const QString nbsp = QStringLiteral("&nbsp;");
    const qsizetype n = text.size();
    // The first ">" at or after a position, or n. Each asker's positions only grow, so each
    // keeps the last answer: a position before it has the same one, and no stretch of the text
    // is searched twice.
    struct NextClose {
        const QString &text;
        qsizetype asked = -1;
        qsizetype found = -1;
        qsizetype operator()(qsizetype at)
        {
            if (at < asked || at > found) {
                asked = at;
                found = text.indexOf(QLatin1Char('>'), at);
                if (found < 0)
                    found = text.size();
            }
            return found;
        }
    };
    NextClose firstClose{text};
    NextClose secondClose{text};
    QString out;
    qsizetype copied = 0;
    for (qsizetype i = text.indexOf(QLatin1Char('<')); i >= 0 && i < n; i = text.indexOf(QLatin1Char('<'), i + 1)) {
        const qsizetype firstEnd = firstClose(i);
        if (firstEnd >= n)
            break; // no ">" is left: nothing further can match
        const qsizetype second = firstEnd + 1 + nbsp.size();
        if (second >= n || QStringView(text).mid(firstEnd + 1, nbsp.size()) != nbsp || text[second] != QLatin1Char('<'))
            continue;
        const qsizetype secondEnd = secondClose(second);
        if (secondEnd >= n)
            continue;
        if (out.isEmpty())
            out.reserve(n);
        out += QStringView(text).mid(copied, i - copied);
        copied = secondEnd + 1;
        i = secondEnd;
    }
    if (copied == 0)
        return text;
    out += QStringView(text).mid(copied);
    return out;
}

// The bullet placeholders fixHtml() turns into pictures.
const std::pair<const char *, const char *> bulletPictures[] = {{"bullet_black", bulletBlackImage},
                                                                {"bullet_green", bulletGreenImage},
                                                                {"bullet_red", bulletRedImage},
                                                                {"bullet_inner", bulletInnerImage},
                                                                {"inner_bullet", bulletInnerImage}};

void replaceFixedStrings(QString &text, const QString &onBackground)
{
    text.replace(QStringLiteral("#FFFFFF"), onBackground);
    text.replace(QStringLiteral("Images/"), QStringLiteral("assets/Images/"));
    text.replace(QStringLiteral("%20"), QStringLiteral(" "));
}

} // namespace

// Inside words ("liver" in "delivery") only on a page where the term begins none: that is where
// the search found it.
void markBody(HtmlNode &body, const QString &term, int &marked)
{
    const int before = marked;
    for (const bool wordStarts : {true, false}) {
        for (auto &child : body.children)
            if (child->kind == HtmlNode::Kind::element)
                markTerm(*child, term, marked, wordStarts);
        if (marked != before)
            return;
    }
}

PreparedPage preparePage(PageKind kind, const QString &input, const std::optional<QString> &searchTerm,
                         const ColorScheme &scheme, AssetLoader *assets, const std::function<bool()> &cancelled,
                         qsizetype largestText)
{
    PreparedPage page;
    page.input = input;
    auto stop = [&] { return cancelled && cancelled(); };
    if (input.size() > (largestText < 0 ? maximumPageText : largestText)) {
        // Above the limit the page says so instead of showing a text that would take
        // QTextDocument minutes to lay out.
        page.tooLarge = true;
        const auto megabytes = [](double characters) { return QString::number(characters / (1024 * 1024), 'f', 1); };
        page.html = QStringLiteral("<p class=\"sidenote\">This page is too large to show: its text is %1 MB, and a page "
                                   "may hold at most %2 MB.</p>")
                        .arg(megabytes(double(input.size())), megabytes(double(maximumPageText)));
        page.document = HtmlDocument::parse(page.html);
    } else {
        if (kind == PageKind::topic) {
            // A topic page carries text markers, so that a selection on it can be marked. Neither
            // the markers nor the search marks carry an id: the marked document serves the anchor
            // look-ups as the plain one would.
            HtmlDocument marked = HtmlDocument::parse(input);
            if (stop())
                return page;
            page.stream = insertTextMarkers(*marked.body());
            if (searchTerm && searchTerm->size() >= 2)
                markBody(*marked.body(), *searchTerm, page.searchMarks);
            if (stop())
                return page;
            page.html = fixHtml(marked.serialize(), scheme);
            page.document = std::move(marked);
        } else {
            HtmlDocument document = HtmlDocument::parse(input);
            QString text;
            // Without a term the text goes on as it came; with one, as the marked document.
            if (searchTerm && searchTerm->size() >= 2) {
                HtmlDocument marked = HtmlDocument::parse(input);
                markBody(*marked.body(), *searchTerm, page.searchMarks);
                text = marked.serialize();
            } else {
                text = searchTerm ? document.serialize() : input;
            }
            page.document = std::move(document);
            page.html = fixHtml(std::move(text), scheme);
        }
    }
    if (assets && !stop())
        page.rendered = renderPage(page.html, scheme, assets);
    return page;
}

QString addImageToBullet(const QString &bulletClass, const QString &text, const QString &image)
{
    QString result = text;
    return result.replace(QStringLiteral("<span class=\"%1\">&nbsp;</span>").arg(bulletClass),
                          QStringLiteral("<img src=\"%1\" id=\"%2\">").arg(image, bulletClass));
}

QString fixHtml(QString text, const ColorScheme &scheme)
{
    for (const auto &[cls, image] : bulletPictures)
        text = addImageToBullet(QString::fromLatin1(cls), text, QString::fromLatin1(image));
    replaceFixedStrings(text, toHex(scheme.onBackground));
    return withoutSpacers(text);
}

} // namespace qly
