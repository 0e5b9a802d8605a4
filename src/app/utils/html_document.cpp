#include "html_document.h"

#include <gumbo.h>

namespace qly {

namespace {

QString fromGumbo(const char *text, std::size_t length)
{
    return QString::fromUtf8(text, static_cast<qsizetype>(length));
}

QString tagName(const GumboElement &element)
{
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return QString::fromLatin1(gumbo_normalized_tagname(element.tag));
    GumboStringPiece original = element.original_tag;
    gumbo_tag_from_original_text(&original);
    return fromGumbo(original.data, original.length).toLower();
}

std::unique_ptr<HtmlNode> convert(const GumboNode *node)
{
    switch (node->type) {
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: {
        auto element = std::make_unique<HtmlNode>();
        element->kind = HtmlNode::Kind::element;
        element->tag = tagName(node->v.element);
        const GumboVector &attributes = node->v.element.attributes;
        for (unsigned i = 0; i < attributes.length; ++i) {
            const auto *a = static_cast<const GumboAttribute *>(attributes.data[i]);
            element->attributes.emplace_back(QString::fromUtf8(a->name), QString::fromUtf8(a->value));
        }
        const GumboVector &children = node->v.element.children;
        for (unsigned i = 0; i < children.length; ++i)
            if (auto child = convert(static_cast<const GumboNode *>(children.data[i])))
                element->append(std::move(child));
        return element;
    }
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_WHITESPACE:
    case GUMBO_NODE_CDATA:
        return HtmlNode::textNode(QString::fromUtf8(node->v.text.text));
    case GUMBO_NODE_COMMENT: {
        auto comment = std::make_unique<HtmlNode>();
        comment->kind = HtmlNode::Kind::comment;
        comment->text = QString::fromUtf8(node->v.text.text);
        return comment;
    }
    default:
        return nullptr;
    }
}

bool isVoid(const QString &tag)
{
    static const QStringList voids{"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta",
                                   "param", "source", "track", "wbr"};
    return voids.contains(tag);
}

bool isRawText(const QString &tag)
{
    return tag == QLatin1String("script") || tag == QLatin1String("style") || tag == QLatin1String("xmp") ||
           tag == QLatin1String("iframe") || tag == QLatin1String("noembed") || tag == QLatin1String("noframes") ||
           tag == QLatin1String("plaintext");
}

void escape(QString &out, const QString &text, bool attribute)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case 0x00A0:
            out += QLatin1String("&nbsp;");
            break;
        case '"':
            out += attribute ? QLatin1String("&quot;") : QLatin1String("\"");
            break;
        case '<':
            out += attribute ? QLatin1String("<") : QLatin1String("&lt;");
            break;
        case '>':
            out += attribute ? QLatin1String(">") : QLatin1String("&gt;");
            break;
        default:
            out += c;
        }
    }
}

void write(QString &out, const HtmlNode &node)
{
    switch (node.kind) {
    case HtmlNode::Kind::text:
        if (node.parent && node.parent->isElement() && isRawText(node.parent->tag))
            out += node.text;
        else
            escape(out, node.text, false);
        return;
    case HtmlNode::Kind::comment:
        out += QLatin1String("<!--") + node.text + QLatin1String("-->");
        return;
    case HtmlNode::Kind::element:
        break;
    }
    out += QLatin1Char('<') + node.tag;
    for (const auto &[name, value] : node.attributes) {
        out += QLatin1Char(' ') + name + QLatin1String("=\"");
        escape(out, value, true);
        out += QLatin1Char('"');
    }
    out += QLatin1Char('>');
    if (isVoid(node.tag))
        return;
    for (const auto &child : node.children)
        write(out, *child);
    out += QLatin1String("</") + node.tag + QLatin1Char('>');
}

} // namespace

QString HtmlNode::attribute(const QString &name) const
{
    for (const auto &[key, value] : attributes)
        if (key == name)
            return value;
    return {};
}

bool HtmlNode::hasAttribute(const QString &name) const
{
    for (const auto &entry : attributes)
        if (entry.first == name)
            return true;
    return false;
}

void HtmlNode::setAttribute(const QString &name, const QString &value)
{
    for (auto &entry : attributes)
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    attributes.emplace_back(name, value);
}

void HtmlNode::removeAttribute(const QString &name)
{
    std::erase_if(attributes, [&](const auto &entry) { return entry.first == name; });
}

bool HtmlNode::hasClass(const QString &name) const
{
    return attribute(QStringLiteral("class")).split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(name);
}

QString HtmlNode::textContent() const
{
    if (kind == Kind::text)
        return text;
    QString all;
    for (const auto &child : children)
        all += child->textContent();
    return all;
}

HtmlNode *HtmlNode::append(std::unique_ptr<HtmlNode> child)
{
    child->parent = this;
    children.push_back(std::move(child));
    return children.back().get();
}

std::unique_ptr<HtmlNode> HtmlNode::take(HtmlNode *child)
{
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (it->get() == child) {
            std::unique_ptr<HtmlNode> taken = std::move(*it);
            children.erase(it);
            taken->parent = nullptr;
            return taken;
        }
    }
    return nullptr;
}

void HtmlNode::forEachElement(const std::function<void(HtmlNode &)> &f)
{
    for (std::size_t i = 0; i < children.size(); ++i) {
        HtmlNode &child = *children[i];
        if (child.kind == Kind::element) {
            f(child);
            child.forEachElement(f);
        }
    }
}

void HtmlNode::visitElements(const std::function<void(const HtmlNode &)> &f) const
{
    for (const auto &child : children) {
        if (child->kind == Kind::element) {
            f(*child);
            child->visitElements(f);
        }
    }
}

std::unique_ptr<HtmlNode> HtmlNode::element(const QString &tag)
{
    auto node = std::make_unique<HtmlNode>();
    node->kind = Kind::element;
    node->tag = tag;
    return node;
}

std::unique_ptr<HtmlNode> HtmlNode::textNode(const QString &text)
{
    auto node = std::make_unique<HtmlNode>();
    node->kind = Kind::text;
    node->text = text;
    return node;
}

HtmlDocument HtmlDocument::parse(const QString &html)
{
    const QByteArray utf8 = html.toUtf8();
    GumboOutput *output = gumbo_parse_with_options(&kGumboDefaultOptions, utf8.constData(), utf8.size());
    HtmlDocument document;
    document.m_html = convert(output->root);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    if (!document.m_html)
        document.m_html = HtmlNode::element(QStringLiteral("html"));
    for (const auto &child : document.m_html->children)
        if (child->isElement("body"))
            document.m_body = child.get();
    if (!document.m_body)
        document.m_body = document.m_html->append(HtmlNode::element(QStringLiteral("body")));
    return document;
}

QString HtmlDocument::serialize() const
{
    return serialize(*m_html);
}

QString HtmlDocument::serialize(const HtmlNode &node)
{
    QString out;
    out.reserve(4096);
    write(out, node);
    return out;
}

QString HtmlDocument::serializeChildren(const HtmlNode &node)
{
    QString out;
    for (const auto &child : node.children)
        write(out, *child);
    return out;
}

} // namespace qly
