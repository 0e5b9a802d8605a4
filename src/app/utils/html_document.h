#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace qly {

// A parsed HTML document as a small tree that can be changed and written back. Parsing follows
// the HTML standard (malformed markup is repaired, never rejected); writing follows the
// standard's serialisation, so `&nbsp;` and double-quoted attributes come back as they were.
struct HtmlNode {
    enum class Kind { element, text, comment };
    Kind kind = Kind::text;
    QString tag;                                  // lower case, for elements
    std::vector<std::pair<QString, QString>> attributes;
    QString text;                                 // decoded, for text and comments
    std::vector<std::unique_ptr<HtmlNode>> children;
    HtmlNode *parent = nullptr;

    bool isElement(const char *name = nullptr) const
    {
        return kind == Kind::element && (!name || tag == QLatin1String(name));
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
    // Calls f for every descendant element in document order.
    void forEachElement(const std::function<void(HtmlNode &)> &f);
    void visitElements(const std::function<void(const HtmlNode &)> &f) const;

    static std::unique_ptr<HtmlNode> element(const QString &tag);
    static std::unique_ptr<HtmlNode> textNode(const QString &text);
};

class HtmlDocument final {
public:
    static HtmlDocument parse(const QString &html);

    HtmlNode &root() { return *m_html; }
    HtmlNode *body() const { return m_body; }
    // The whole document: <html><head>…</head><body>…</body></html>.
    QString serialize() const;
    static QString serialize(const HtmlNode &node);
    static QString serializeChildren(const HtmlNode &node);

private:
    std::unique_ptr<HtmlNode> m_html;
    HtmlNode *m_body = nullptr;
};

} // namespace qly
