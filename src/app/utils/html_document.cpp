// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "html_document.h"
#include "html_bounds.h"

#include <QSet>

#include <gumbo.h>

namespace qly {

namespace {

// Turns page text into a tree of HtmlNode objects and writes such trees back as HTML. Parsing runs
// the text through boundNesting, hands the UTF-8 result to gumbo, copies gumbo's tree with convert
// and then frees it, so the kept tree shares no memory with the parser. Each node owns its
// children and points back to its parent; the document owns the root and keeps a plain pointer to
// the body inside that tree. Writer produces the output for every serialize variant. Copying,
// writing and the node walks recurse, relying on the depth that convert enforces.
QString fromGumbo(const char *text, std::size_t length)
{
    return QString::fromUtf8(text, static_cast<qsizetype>(length));
}

// The parser lower-cases ASCII letters only; so does this.
QString asciiLower(QString name)
{
    for (QChar &c : name)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return name;
}

HtmlNode::Namespace namespaceOf(const GumboElement &element)
{
    // Elements outside SVG and MathML count as html, which is what holdsNoText, isVoid and
    // isRawText test before they trust a tag name.
    switch (element.tag_namespace) {
    case GUMBO_NAMESPACE_SVG:
        return HtmlNode::Namespace::svg;
    case GUMBO_NAMESPACE_MATHML:
        return HtmlNode::Namespace::mathml;
    default:
        return HtmlNode::Namespace::html;
    }
}

QString tagName(const GumboElement &element)
{
    // A copy of the slice, because gumbo_tag_from_original_text narrows it in place, from the
    // whole tag to the bare name. The slice is empty for elements the parser implied, such as a
    // tbody missing from the source; those get their name from the tag enum below.
    GumboStringPiece original = element.original_tag;
    if (original.length > 0)
        gumbo_tag_from_original_text(&original);
    if (element.tag_namespace == GUMBO_NAMESPACE_SVG && original.length > 0) {
        if (const char *adjusted = gumbo_normalize_svg_tagname(&original))
            return QString::fromLatin1(adjusted); // foreignObject, clipPath, ...
    }
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return QString::fromLatin1(gumbo_normalized_tagname(element.tag));
    // Gumbo has no name for an unknown tag, so it is read from the source: <My-Tag id="x"> gives
    // my-tag.
    return asciiLower(fromGumbo(original.data, original.length));
}

QString attributeName(const GumboAttribute &attribute)
{
    // Gumbo strips the prefix from namespaced attributes in foreign content, so xlink:href arrives
    // as href and must get its prefix back to be written out correctly.
    const QString local = QString::fromUtf8(attribute.name);
    switch (attribute.attr_namespace) {
    case GUMBO_ATTR_NAMESPACE_XLINK:
        return QStringLiteral("xlink:") + local;
    case GUMBO_ATTR_NAMESPACE_XML:
        return QStringLiteral("xml:") + local;
    case GUMBO_ATTR_NAMESPACE_XMLNS:
        // The bare xmlns attribute is in this namespace too and has no prefix, while xmlns:xlink
        // arrives as xlink.
        return local == QLatin1String("xmlns") ? local : QStringLiteral("xmlns:") + local;
    default:
        return local;
    }
}

// One node without its children, or null for nodes the tree does not keep.
std::unique_ptr<HtmlNode> shallowCopy(const GumboNode &node)
{
    switch (node.type) {
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: {
        auto element = std::make_unique<HtmlNode>();
        element->kind = HtmlNode::Kind::element;
        element->ns = namespaceOf(node.v.element);
        element->tag = tagName(node.v.element);
        const GumboVector &attributes = node.v.element.attributes;
        element->attributes.reserve(attributes.length);
        for (unsigned i = 0; i < attributes.length; ++i) {
            const auto *a = static_cast<const GumboAttribute *>(attributes.data[i]);
            element->attributes.emplace_back(attributeName(*a), QString::fromUtf8(a->value));
        }
        return element;
    }
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_WHITESPACE:
    case GUMBO_NODE_CDATA:
        // CDATA becomes ordinary text here, so it is written back escaped instead of in a CDATA
        // section.
        return HtmlNode::textNode(QString::fromUtf8(node.v.text.text));
    case GUMBO_NODE_COMMENT: {
        auto comment = std::make_unique<HtmlNode>();
        comment->kind = HtmlNode::Kind::comment;
        comment->text = QString::fromUtf8(node.v.text.text);
        return comment;
    }
    default:
        return nullptr;
    }
}

// Elements whose text the parser would move elsewhere (out of a table): flattened content never
// goes into them, so that a second parse gives the same tree.
bool holdsNoText(const HtmlNode &element)
{
    static const QStringList tableParts{"table",    "tbody", "thead", "tfoot",   "tr",
                                        "colgroup", "html",  "head",  "frameset"};
    // The namespace test keeps a foreign element that happens to share one of these names from
    // being passed over.
    return element.ns == HtmlNode::Namespace::html && tableParts.contains(element.tag);
}

// Walks gumbo's tree without recursion; elements below maxDepth give their content to their
// nearest ancestor at or above that depth that may hold text.
std::unique_ptr<HtmlNode> convert(const GumboNode *root)
{
    auto top = shallowCopy(*root);
    if (!top || top->kind != HtmlNode::Kind::element)
        return top;
    struct Pending {
        const GumboNode *node;
        HtmlNode *into;
        // The root is at depth 0 and its children at 1. The depth is counted in gumbo's tree, so
        // it keeps growing through flattened elements.
        int depth; // of the node
    };
    std::vector<Pending> stack;
    auto pushChildren = [&stack](const GumboNode *node, HtmlNode *into, int depth) {
        const GumboVector &children = node->v.element.children;
        // Pushed last to first, so the stack gives them back in document order: for children a, b,
        // c, a is popped first, and its own children land above b and are finished before it.
        for (unsigned i = children.length; i-- > 0;)
            stack.push_back({static_cast<const GumboNode *>(children.data[i]), into, depth});
    };
    pushChildren(root, top.get(), 1);
    int elements = 0;
    while (!stack.empty()) {
        const Pending item = stack.back();
        stack.pop_back();
        const bool element = item.node->type == GUMBO_NODE_ELEMENT || item.node->type == GUMBO_NODE_TEMPLATE;
        // An element at exactly maxDepth is kept and its child elements are flattened. The count
        // rises only for elements within the depth limit; once it passes maxElements it stays
        // above it, so every later element is flattened while its text is still kept.
        if (element && (item.depth > HtmlDocument::maxDepth || ++elements > HtmlDocument::maxElements)) {
            HtmlNode *keeper = item.into;
            // For a flattened td whose parent is a tr in a table in a div, this climbs past tr,
            // tbody and table to the div, and the text is appended there. The climb stops at the
            // root, which has no parent.
            while (keeper->parent && holdsNoText(*keeper))
                keeper = keeper->parent;
            pushChildren(item.node, keeper, item.depth + 1); // flattened into the ancestor
            continue;
        }
        auto copy = shallowCopy(*item.node);
        if (!copy)
            continue;
        HtmlNode *added = item.into->append(std::move(copy));
        // Only element and template nodes may be descended into: the node's data is a union, and a
        // text node has no child vector to read.
        if (element)
            pushChildren(item.node, added, item.depth + 1);
    }
    return top;
}

bool isVoid(const HtmlNode &element)
{
    // These have no end tag in HTML, so write stops after their start tag and skips any children.
    static const QSet<QString> voids{"area", "base",  "basefont", "bgsound", "br",   "col",   "embed",  "frame", "hr",
                                     "img",  "input", "keygen",   "link",    "meta", "param", "source", "track", "wbr"};
    return element.ns == HtmlNode::Namespace::html && voids.contains(element.tag);
}

bool isRawText(const HtmlNode &element)
{
    // The parser does not decode character references inside these, so escaped text would change
    // on a round trip: a > b in a style would come back as a &gt; b.
    static const QSet<QString> raw{"style", "script", "xmp", "iframe", "noembed", "noframes", "plaintext"};
    return element.ns == HtmlNode::Namespace::html && raw.contains(element.tag);
}

void escape(QString &out, const QString &text, bool attribute)
{
    // Runs that need no escaping are copied whole.
    const QChar *begin = text.constData();
    const QChar *end = begin + text.size();
    const QChar *run = begin;
    // In the switch, continue leaves the character in the current run, while break leads to the
    // flush below. For a<b in text, the run a is copied, then &lt;, and the run restarts at b.
    for (const QChar *c = begin; c != end; ++c) {
        QLatin1String replacement;
        switch (c->unicode()) {
        case '&':
            replacement = QLatin1String("&amp;");
            break;
        case 0x00A0:
            replacement = QLatin1String("&nbsp;");
            break;
        case '"':
            if (!attribute)
                continue;
            replacement = QLatin1String("&quot;");
            break;
        case '<':
            if (attribute)
                continue;
            replacement = QLatin1String("&lt;");
            break;
        case '>':
            if (attribute)
                continue;
            replacement = QLatin1String("&gt;");
            break;
        default:
            continue;
        }
        out.append(run, c - run);
        out += replacement;
        run = c + 1;
    }
    // Copies what follows the last replacement, which is the whole text when nothing needed
    // escaping.
    out.append(run, end - run);
}

class Writer {
public:
    explicit Writer(QString &out, const std::unordered_map<const HtmlNode *, QString> *standIns = nullptr)
        : m_out(out), m_standIns(standIns)
    {
    }

    void write(const HtmlNode &node)
    {
        if (m_ended)
            return;
        switch (node.kind) {
        case HtmlNode::Kind::text:
            // The decision rests on the parent, so a text node written on its own still comes out
            // raw if it sits inside a style or script.
            if (node.parent && node.parent->kind == HtmlNode::Kind::element && isRawText(*node.parent))
                m_out += node.text;
            else
                escape(m_out, node.text, false);
            return;
        case HtmlNode::Kind::comment:
            m_out += QLatin1String("<!--") + node.text + QLatin1String("-->");
            return;
        case HtmlNode::Kind::element:
            break;
        }
        m_out += QLatin1Char('<');
        m_out += node.tag;
        for (const auto &[name, value] : node.attributes) {
            m_out += QLatin1Char(' ');
            m_out += name;
            m_out += QLatin1String("=\"");
            escape(m_out, value, true);
            m_out += QLatin1Char('"');
        }
        m_out += QLatin1Char('>');
        if (isVoid(node))
            return;
        const QString *standIn = nullptr;
        if (m_standIns)
            if (const auto found = m_standIns->find(&node); found != m_standIns->end())
                standIn = &found->second;
        if (standIn)
            escape(m_out, *standIn, false);
        else
            for (const auto &child : node.children)
                write(*child);
        // The open ancestors get no end tags either: a div holding a plaintext with x is written
        // as <div><plaintext>x.
        if (m_ended)
            return; // a plaintext element inside ended the document
        if (node.isElement("plaintext")) {
            // Nothing ends plaintext: everything written after it would be read back as its
            // text, growing on every round trip. The parser puts nothing after it either.
            m_ended = true;
            return;
        }
        m_out += QLatin1String("</");
        m_out += node.tag;
        m_out += QLatin1Char('>');
    }

private:
    QString &m_out;
    const std::unordered_map<const HtmlNode *, QString> *m_standIns;
    bool m_ended = false;
};

} // namespace

QString HtmlNode::attribute(const QString &name) const
{
    // The first match wins and names are compared case-sensitively. A missing attribute gives a
    // null string, which isEmpty cannot tell from an empty value; hasAttribute can.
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
    // An existing attribute is changed in place and keeps its position; a new one goes to the end,
    // so this adds no duplicate names.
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
    // Compares whole class names, case included: class="big note" has note but not not.
    return attribute(QStringLiteral("class")).split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(name);
}

QString HtmlNode::textContent() const
{
    // Comments add nothing, since their kind is not text and they have no children. Text inside
    // style and script elements is included.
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
    // The pointer stays valid while the node is in the tree, even as more children are added,
    // because a growing vector moves the owning pointers and not the nodes.
    return children.back().get();
}

std::unique_ptr<HtmlNode> HtmlNode::take(HtmlNode *child)
{
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (it->get() == child) {
            // Ownership is moved out before the erase, which would otherwise destroy the node.
            // Only direct children are searched; the caller gets null when the node is not among
            // them.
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
    // Goes by index and rereads the size each round, so f may append siblings, and they are
    // visited too. The child is used again after f returns, so f must not destroy it. Children
    // that f gives it are visited as well.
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
    // This buffer must live until convert is done: gumbo's original_tag slices, which tagName
    // reads, point into it.
    const QByteArray utf8 = boundNesting(html, maxSourceDepth, maxUnclosedFormatting).toUtf8();
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    GumboOutput *output = gumbo_parse_with_options(&options, utf8.constData(), static_cast<std::size_t>(utf8.size()));
    HtmlDocument document;
    document.m_html = convert(output->root);
    // Safe to free only after convert, which has copied every string it keeps.
    gumbo_destroy_output(&options, output);
    if (!document.m_html)
        document.m_html = HtmlNode::element(QStringLiteral("html"));
    for (const auto &child : document.m_html->children)
        if (child->isElement("body"))
            document.m_body = child.get();
    // A parsed document thus has a body even where gumbo gave none, so callers need not handle a
    // missing one.
    if (!document.m_body)
        document.m_body = document.m_html->append(HtmlNode::element(QStringLiteral("body")));
    return document;
}

namespace {

std::unique_ptr<HtmlNode> copyTree(const HtmlNode &node, HtmlNode *parent)
{
    auto copy = std::make_unique<HtmlNode>();
    copy->kind = node.kind;
    copy->ns = node.ns;
    copy->tag = node.tag;
    copy->attributes = node.attributes;
    copy->text = node.text;
    // Points at the new parent; copying the old pointer would tie the clone to the original tree.
    copy->parent = parent;
    copy->children.reserve(node.children.size());
    for (const auto &child : node.children) // the depth is bounded at parse time
        copy->children.push_back(copyTree(*child, copy.get()));
    return copy;
}

} // namespace

HtmlDocument HtmlDocument::clone() const
{
    HtmlDocument copy;
    copy.m_html = copyTree(*m_html, nullptr);
    // The body is looked up afresh because the original's pointer leads into the original's tree.
    for (const auto &child : copy.m_html->children)
        if (child->isElement("body"))
            copy.m_body = child.get();
    return copy;
}

QString HtmlDocument::serialize() const
{
    // Output starts at the html element, so a doctype is not written.
    return serialize(*m_html);
}

QString HtmlDocument::serialize(const HtmlNode &node)
{
    QString out;
    out.reserve(4096);
    Writer(out).write(node);
    return out;
}

QString HtmlDocument::serialize(const std::unordered_map<const HtmlNode *, QString> &standIns) const
{
    QString out;
    out.reserve(4096);
    Writer(out, &standIns).write(*m_html);
    return out;
}

QString HtmlDocument::serializeChildren(const HtmlNode &node)
{
    QString out;
    // One writer serves all the children, so a plaintext child also ends the output for the
    // siblings after it.
    Writer writer(out);
    for (const auto &child : node.children)
        writer.write(*child);
    return out;
}

} // namespace qly
