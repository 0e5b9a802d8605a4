#include "page_builder.h"

#include <QHash>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_map>

namespace qly {

namespace {

// The elements whose text the engine lays out as one block of its own, and those that only format
// the text inside them.
const QSet<QString> &paragraphTags()
{
    static const QSet<QString> tags{"p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "li", "td", "th"};
    return tags;
}

const QSet<QString> &formattingTags()
{
    static const QSet<QString> tags{"span", "a",     "b",   "i",   "em",  "strong", "u",
                                    "s",    "sup",   "sub", "small", "big", "font",  "code"};
    return tags;
}

bool plainSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

// Text the engine reads as it stands, but for its white space: no control characters, no
// separators, no object marks and no other kind of space.
bool plainText(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (plainSpace(u) || u == 0xA0)
            continue;
        if (u < 0x20 || u == 0x7F || u == 0x2028 || u == 0x2029 || u == 0xFFFC || c.isSpace())
            return false;
    }
    return true;
}

bool emptyName(const HtmlNode &node)
{
    return node.isElement("a") && node.hasAttribute(QStringLiteral("name")) && !node.hasAttribute(QStringLiteral("href")) &&
           node.children.empty();
}

// What a paragraph may hold: text, formatting around it, links, pictures and names.
bool plainInline(const HtmlNode &node)
{
    switch (node.kind) {
    case HtmlNode::Kind::text:
        return plainText(node.text);
    case HtmlNode::Kind::comment:
        return false;
    case HtmlNode::Kind::element:
        break;
    }
    if (node.ns != HtmlNode::Namespace::html)
        return false;
    if (node.tag == QLatin1String("img"))
        return node.children.empty();
    if (emptyName(node))
        return true;
    if (!formattingTags().contains(node.tag) || node.hasAttribute(QStringLiteral("name")))
        return false;
    return std::all_of(node.children.begin(), node.children.end(), [](const auto &child) { return plainInline(*child); });
}

bool printed(const HtmlNode &node)
{
    if (node.kind == HtmlNode::Kind::text)
        return std::any_of(node.text.begin(), node.text.end(), [](QChar c) { return !plainSpace(c.unicode()); });
    return std::any_of(node.children.begin(), node.children.end(), [](const auto &child) { return printed(*child); });
}

bool paragraph(const HtmlNode &node)
{
    return node.isElement() && paragraphTags().contains(node.tag) && !node.hasAttribute(QStringLiteral("name")) &&
           std::all_of(node.children.begin(), node.children.end(), [](const auto &child) { return plainInline(*child); }) &&
           printed(node);
}

bool placeholderCharacter(QChar c)
{
    return c.unicode() >= PageBuilder::firstPlaceholder && c.unicode() <= PageBuilder::lastPlaceholder;
}

bool holdsPlaceholder(const HtmlNode &node)
{
    if (node.kind != HtmlNode::Kind::element)
        return std::any_of(node.text.begin(), node.text.end(), placeholderCharacter);
    return std::any_of(node.children.begin(), node.children.end(), [](const auto &child) { return holdsPlaceholder(*child); });
}

constexpr int placeholderBase = PageBuilder::lastPlaceholder - PageBuilder::firstPlaceholder + 1;

// The placeholder of the paragraph numbered `index`.
QString placeholderOf(std::size_t index)
{
    const QChar pair[] = {QChar(char16_t(PageBuilder::firstPlaceholder + index / placeholderBase)),
                          QChar(char16_t(PageBuilder::firstPlaceholder + index % placeholderBase))};
    return QString(pair, 2);
}

// The number a block's text stands for, if it is a placeholder.
std::optional<std::size_t> placeholderIndex(const QString &text)
{
    if (text.size() != 2 || !placeholderCharacter(text[0]) || !placeholderCharacter(text[1]))
        return std::nullopt;
    return std::size_t(text[0].unicode() - PageBuilder::firstPlaceholder) * placeholderBase +
           std::size_t(text[1].unicode() - PageBuilder::firstPlaceholder);
}

// The sample's stand-in for values that name or point somewhere: the real value is put in after.
constexpr auto standIn = "qly-sample";

bool standsIn(const QString &name)
{
    return name == QLatin1String("id") || name == QLatin1String("href") || name == QLatin1String("src");
}

// What of an element decides the formats of the text inside it: its name and attributes, less
// the values that only name it or point somewhere.
void addKind(QString &key, const HtmlNode &element)
{
    key += element.tag;
    for (const auto &[name, value] : element.attributes) {
        if (name == QLatin1String("name"))
            continue;
        key += QLatin1Char(' ');
        key += name;
        if (!standsIn(name)) {
            key += QLatin1Char('=');
            key += value;
        }
    }
    key += QLatin1Char('\x1f');
}

void addOpenTag(QString &sample, const HtmlNode &element)
{
    sample += QLatin1Char('<') + element.tag;
    for (const auto &[name, value] : element.attributes) {
        if (name == QLatin1String("name"))
            continue;
        sample += QLatin1Char(' ') + name + QStringLiteral("=\"") +
                  (standsIn(name) ? QString::fromLatin1(standIn) : value.toHtmlEscaped()) + QLatin1Char('"');
    }
    sample += QLatin1Char('>');
}

// The formats of an element's own text and of text after an element inside it (or of a picture).
struct Sampled {
    QTextCharFormat own;
    QTextCharFormat after;
    bool read = false; // the sample gave its letters (or its picture) as expected
};

// Inserts one paragraph's text where its placeholder was.
class Filler {
public:
    Filler(QTextDocument &document, QTextCursor &cursor, QHash<QString, Sampled> &formats)
        : m_document(document), m_cursor(cursor), m_formats(formats)
    {
    }

    // The cursor selects the placeholder, whose format carries the names the engine has waiting
    // for the paragraph's first letter. False when names would be left for the next block, or a
    // sample did not read as expected.
    bool fill(const HtmlNode &element, const std::vector<const HtmlNode *> &ancestors, const QTextCharFormat &placeholder)
    {
        m_chain.clear();
        m_keys.clear();
        for (const HtmlNode *ancestor : ancestors)
            push(*ancestor);
        push(element);
        m_names = placeholder.isAnchor() ? placeholder.anchorNames() : QStringList();
        m_atStart = true;
        m_afterSpace = false;
        m_first = true;
        insertChildren(element);
        if (m_first)
            m_cursor.removeSelectedText(); // nothing was inserted over the placeholder
        return m_names.isEmpty() && !m_failed;
    }

private:
    void insertChildren(const HtmlNode &element)
    {
        bool own = true; // no element met yet: text is the element's own
        for (const auto &child : element.children) {
            switch (child->kind) {
            case HtmlNode::Kind::comment:
                continue;
            case HtmlNode::Kind::text:
                insertText(child->text, own);
                continue;
            case HtmlNode::Kind::element:
                break;
            }
            own = false;
            if (child->tag == QLatin1String("img")) {
                insertPicture(*child);
                continue;
            }
            if (emptyName(*child)) {
                m_names << child->attribute(QStringLiteral("name"));
                continue;
            }
            if (child->hasAttribute(QStringLiteral("id")))
                m_names << child->attribute(QStringLiteral("id"));
            push(*child);
            insertChildren(*child);
            m_chain.pop_back();
            m_keys.pop_back();
        }
    }

    void push(const HtmlNode &element)
    {
        m_chain.push_back(&element);
        QString key;
        if (!m_keys.empty()) {
            key.reserve(m_keys.back().size() + 64);
            key += m_keys.back();
        }
        addKind(key, element);
        m_keys.push_back(std::move(key));
    }

    // The format of text (or of `picture`) inside the chain, as the engine gives it. The engine
    // gives an element's own text (before any element inside it) the element's format, and text
    // after an element inside it the format its children inherit: `own` picks which.
    QTextCharFormat sampled(const HtmlNode *picture, bool own)
    {
        QString pictureKey;
        if (picture) {
            pictureKey = m_keys.back();
            addKind(pictureKey, *picture);
        }
        const QString &key = picture ? pictureKey : m_keys.back();
        auto known = m_formats.constFind(key);
        if (known == m_formats.constEnd()) {
            QString sample = QStringLiteral("<html><body>");
            for (const HtmlNode *element : m_chain)
                addOpenTag(sample, *element);
            // A picture; or the element's own text, then text after an element.
            if (picture)
                addOpenTag(sample, *picture);
            else
                sample += QStringLiteral("xy<b></b>z");
            QTextDocument reader;
            reader.setDefaultFont(m_document.defaultFont());
            reader.setDefaultStyleSheet(m_document.defaultStyleSheet());
            reader.setHtml(sample);
            std::vector<QTextCharFormat> letters;
            for (QTextBlock block = reader.begin(); block.isValid(); block = block.next())
                for (auto it = block.begin(); !it.atEnd(); ++it)
                    for (qsizetype i = 0; i < it.fragment().text().size(); ++i)
                        letters.push_back(it.fragment().charFormat());
            Sampled formats;
            if (letters.size() == (picture ? 1U : 3U))
                formats = Sampled{letters[0], letters[picture ? 0 : 2], true};
            // The first letter also takes the names the sample's ids leave waiting; an element's
            // own text has only their being an anchor.
            formats.own.clearProperty(QTextFormat::AnchorName);
            // The engine numbers each picture as an object of its sample's; here it is none.
            formats.own.clearProperty(QTextFormat::ObjectIndex);
            known = m_formats.insert(key, formats);
        }
        if (!known->read)
            m_failed = true; // the page goes to the engine whole
        QTextCharFormat format = own ? known->own : known->after;
        for (auto it = m_chain.rbegin(); it != m_chain.rend(); ++it)
            if ((*it)->isElement("a") && (*it)->hasAttribute(QStringLiteral("href"))) {
                format.setAnchorHref((*it)->attribute(QStringLiteral("href")));
                break;
            }
        return format;
    }

    void insertText(const QString &text, bool own)
    {
        // White space as the engine folds it: none at the start of the block, one space for a
        // run (across elements), and the last kept.
        QString folded;
        folded.reserve(text.size());
        for (const QChar c : text) {
            if (plainSpace(c.unicode())) {
                if (m_atStart || m_afterSpace)
                    continue;
                folded += QLatin1Char(' ');
                m_afterSpace = true;
                continue;
            }
            folded += c;
            m_afterSpace = false;
            m_atStart = false;
        }
        if (folded.isEmpty())
            return;
        QTextCharFormat format = sampled(nullptr, own);
        if (!m_names.isEmpty()) {
            // The names go to the first letter; the rest of this text is no anchor.
            QTextCharFormat named = format;
            named.setAnchor(true);
            named.setAnchorNames(m_names);
            m_names.clear();
            insert(folded.left(1), named);
            folded.remove(0, 1);
            if (folded.isEmpty())
                return;
            format.clearProperty(QTextFormat::IsAnchor);
        }
        insert(folded, format);
    }

    void insertPicture(const HtmlNode &img)
    {
        QTextImageFormat format = sampled(&img, true).toImageFormat();
        format.setName(img.attribute(QStringLiteral("src")));
        m_cursor.insertImage(format);
        m_first = false;
        m_atStart = false;
        m_afterSpace = false;
    }

    void insert(const QString &text, const QTextCharFormat &format)
    {
        m_cursor.insertText(text, format);
        m_first = false;
    }

    QTextDocument &m_document;
    QTextCursor &m_cursor;
    QHash<QString, Sampled> &m_formats;
    std::vector<const HtmlNode *> m_chain;
    std::vector<QString> m_keys; // for each element of the chain, the kinds down to it
    QStringList m_names; // names waiting for the next letter
    bool m_atStart = true;
    bool m_afterSpace = false;
    bool m_first = true; // nothing inserted yet: the placeholder is still selected
    bool m_failed = false;
};

} // namespace

PageBuilder::PageBuilder(HtmlDocument page) : m_page(std::move(page))
{
    const HtmlNode *body = m_page.body();
    if (!body || holdsPlaceholder(*body))
        return;
    // The skeleton is the page with each paragraph's content written as its placeholder.
    std::vector<const HtmlNode *> ancestors;
    std::unordered_map<const HtmlNode *, QString> standIns;
    const std::function<void(const HtmlNode &)> walk = [&](const HtmlNode &node) {
        for (const auto &child : node.children) {
            if (child->kind != HtmlNode::Kind::element)
                continue;
            if (paragraph(*child) && m_paragraphs.size() < std::size_t(placeholderBase) * placeholderBase) {
                standIns.emplace(child.get(), placeholderOf(m_paragraphs.size()));
                m_paragraphs.push_back({child.get(), ancestors});
                continue;
            }
            ancestors.push_back(child.get());
            walk(*child);
            ancestors.pop_back();
        }
    };
    walk(*body);
    if (!m_paragraphs.empty())
        m_skeleton = m_page.serialize(standIns);
}

bool PageBuilder::fill(QTextDocument &document) const
{
    // Each paragraph's block, found by its placeholder: every one there once, alone in its block.
    std::vector<int> blocks(m_paragraphs.size(), -1);
    std::size_t found = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (std::any_of(text.begin(), text.end(), placeholderCharacter)) {
            const auto index = placeholderIndex(text);
            if (!index || *index >= blocks.size() || blocks[*index] >= 0)
                return false;
            blocks[*index] = block.blockNumber();
            ++found;
        }
    }
    if (found != m_paragraphs.size())
        return false;
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    QHash<QString, Sampled> formats;
    Filler filler(document, cursor, formats);
    bool whole = true;
    for (std::size_t i = 0; i < blocks.size() && whole; ++i) {
        const QTextBlock block = document.findBlockByNumber(blocks[i]);
        cursor.setPosition(block.position());
        cursor.setPosition(block.position() + 2, QTextCursor::KeepAnchor);
        const QTextCharFormat placeholderFormat = block.begin().fragment().charFormat();
        whole = filler.fill(*m_paragraphs[i].element, m_paragraphs[i].ancestors, placeholderFormat);
    }
    cursor.endEditBlock();
    document.setUndoRedoEnabled(undo);
    return whole;
}

} // namespace qly
