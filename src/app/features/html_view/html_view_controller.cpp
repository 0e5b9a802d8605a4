#include "html_view_controller.h"
#include "app/shared/services/asset_loader.h"
#include "app/utils/bullet_images.h"
#include "app/utils/extensions.h"
#include "app/utils/theme.h"

#include <QRegularExpression>

namespace qly {

const AutoDisposeFamily<PageKey, DesktopHtmlViewController> desktopHtmlViewControllerProvider{
    [](Ref &ref, const PageKey &key) {
        auto controller = std::make_shared<DesktopHtmlViewController>(key);
        ref.onDispose([weak = std::weak_ptr<DesktopHtmlViewController>(controller)] {
            if (auto alive = weak.lock())
                alive->dispose();
        });
        return controller;
    }};

QCoro::Task<> HtmlViewController::loadCSSIntoDevice(std::shared_ptr<AssetLoader> assets)
{
    QString page = co_await assets->loadString(QStringLiteral("assets/template.html"));
    const QString css = co_await assets->loadString(QStringLiteral("assets/css.css"));
    const qsizetype marker = page.indexOf(QLatin1String("/*CSS*/"));
    if (marker >= 0)
        page.replace(marker, 7, css);
}

void DesktopHtmlViewController::prepare(const QString &input, const std::optional<QString> &searchTerm,
                                        const ColorScheme &scheme)
{
    init(input);
    // Without a term the text goes on as it came; with one, as the marked document.
    QString text = searchTerm ? highlightSearch(searchTerm) : input;
    m_html = fixHtml(std::move(text), scheme);
    setState(m_html);
}

void DesktopHtmlViewController::init(const QString &html)
{
    m_html = html;
    m_document = HtmlDocument::parse(html);
}

namespace {

// Wraps every case-insensitive occurrence of `term` in the text nodes under `node`.
void markTerm(HtmlNode &node, const QString &term)
{
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        HtmlNode &child = *node.children[i];
        if (child.kind == HtmlNode::Kind::element) {
            markTerm(child, term);
            continue;
        }
        if (child.kind != HtmlNode::Kind::text)
            continue;
        const QString text = child.text;
        qsizetype at = text.indexOf(term, 0, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        std::vector<std::unique_ptr<HtmlNode>> pieces;
        qsizetype from = 0;
        while (at >= 0) {
            if (at > from)
                pieces.push_back(HtmlNode::textNode(text.mid(from, at - from)));
            auto span = HtmlNode::element(QStringLiteral("span"));
            span->setAttribute(QStringLiteral("class"), QStringLiteral("highlight"));
            span->append(HtmlNode::textNode(text.mid(at, term.size())));
            pieces.push_back(std::move(span));
            from = at + term.size();
            at = text.indexOf(term, from, Qt::CaseInsensitive);
        }
        if (from < text.size())
            pieces.push_back(HtmlNode::textNode(text.mid(from)));
        const std::size_t count = pieces.size();
        node.children.erase(node.children.begin() + static_cast<std::ptrdiff_t>(i));
        for (std::size_t k = 0; k < count; ++k) {
            pieces[k]->parent = &node;
            node.children.insert(node.children.begin() + static_cast<std::ptrdiff_t>(i + k), std::move(pieces[k]));
        }
        i += count - 1;
    }
}

} // namespace

QString DesktopHtmlViewController::highlightSearch(const std::optional<QString> &term) const
{
    if (!term || term->size() < 2)
        return m_document ? m_document->serialize() : HtmlDocument::parse(m_html).serialize();
    // The marks go into a copy: the page's own document stays as the text came (anchor look-ups).
    HtmlDocument marked = HtmlDocument::parse(m_html);
    // Only inside the body's elements: text standing directly in the body is left alone.
    for (auto &child : marked.body()->children)
        if (child->kind == HtmlNode::Kind::element)
            markTerm(*child, *term);
    return marked.serialize();
}

QString DesktopHtmlViewController::addImageToBullet(const QString &bulletClass, const QString &text,
                                                    const QString &image)
{
    QString result = text;
    return result.replace(QStringLiteral("<span class=\"%1\">&nbsp;</span>").arg(bulletClass),
                          QStringLiteral("<img src=\"%1\" id=\"%2\"/>").arg(image, bulletClass));
}

QString DesktopHtmlViewController::fixHtml(QString text, const ColorScheme &scheme)
{
    const std::pair<const char *, const char *> bullets[] = {{"bullet_black", bulletBlackImage},
                                                             {"bullet_green", bulletGreenImage},
                                                             {"bullet_red", bulletRedImage},
                                                             {"bullet_inner", bulletInnerImage},
                                                             {"inner_bullet", bulletInnerImage}};
    for (const auto &[cls, image] : bullets)
        text = addImageToBullet(QString::fromLatin1(cls), text, QString::fromLatin1(image));
    text.replace(QStringLiteral("#FFFFFF"), toHex(scheme.onBackground));
    text.replace(QStringLiteral("Images/"), QStringLiteral("assets/Images/"));
    text.replace(QStringLiteral("%20"), QStringLiteral(" "));
    static const QRegularExpression spacer(QStringLiteral("<[^>]*>&nbsp;<[^>]*>"));
    text.remove(spacer);
    return text;
}

void DesktopHtmlViewController::setSelection(const std::optional<QString> &text)
{
    if (onSelectionChanged)
        onSelectionChanged(text.value_or(QString()), false);
}

void DesktopHtmlViewController::scrollTo(const QString &anchorId)
{
    if (m_scrollListeners.empty()) {
        m_pendingScroll = anchorId; // a later request replaces an earlier one
        return;
    }
    const auto listeners = m_scrollListeners;
    for (const auto &listener : listeners)
        listener(anchorId);
}

void DesktopHtmlViewController::addScrollListener(std::function<void(const QString &)> listener)
{
    m_scrollListeners.push_back(listener);
    if (auto target = std::exchange(m_pendingScroll, std::nullopt))
        listener(*target);
}

void DesktopHtmlViewController::dispose()
{
    m_scrollListeners.clear();
    StateNotifier::dispose();
}

} // namespace qly
