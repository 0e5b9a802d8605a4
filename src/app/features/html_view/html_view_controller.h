#pragma once

#include "app/utils/html_document.h"
#include "providers/provider.h"
#include "providers/state_notifier.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace qly {

class AssetLoader;
struct ColorScheme;

// What a page controller offers: the selection callback and scrolling to an anchor.
class HtmlViewController {
public:
    virtual ~HtmlViewController() = default;

    // Receives the selected text (empty for none) and whether to scroll to it.
    std::function<void(const QString &text, bool scrollTo)> onSelectionChanged;
    virtual void scrollTo(const QString &anchorId) = 0;

    // Reads the page template and the style sheet once, so that later reads come from the cache.
    static QCoro::Task<> loadCSSIntoDevice(AssetLoader &assets);
};

// Prepares the HTML of one topic or reference for the renderer and carries the page's scroll
// and selection callbacks. Its state is the prepared HTML.
class DesktopHtmlViewController final : public HtmlViewController, public StateNotifier<QString> {
public:
    explicit DesktopHtmlViewController(qint64 id) : StateNotifier(QString()), m_id(id) {}

    qint64 id() const { return m_id; }
    const QString &html() const { return m_html; }
    const HtmlDocument *document() const { return m_document ? &*m_document : nullptr; }

    // One preparation run: init, the search marks (when a term is given), fixHtml.
    void prepare(const QString &input, const std::optional<QString> &searchTerm, const ColorScheme &scheme);

    void init(const QString &html);
    // Marks every occurrence of the term (two characters or more) in the elements of the body.
    void highlightSearch(const std::optional<QString> &term);
    // Bullet pictures, the theme's text colour, asset paths, "%20", and empty spacer elements.
    void fixHtml(const ColorScheme &scheme);
    static QString addImageToBullet(const QString &bulletClass, const QString &text, const QString &image);

    void setSelection(const std::optional<QString> &text);
    void scrollTo(const QString &anchorId) override;
    void addScrollListener(std::function<void(const QString &)> listener);
    void dispose() override;

    std::size_t scrollListenerCount() const { return m_scrollListeners.size(); }
    const std::optional<QString> &pendingScrollTarget() const { return m_pendingScroll; }

private:
    qint64 m_id;
    QString m_html;
    std::optional<HtmlDocument> m_document;
    std::vector<std::function<void(const QString &)>> m_scrollListeners;
    std::optional<QString> m_pendingScroll;
};

extern const AutoDisposeFamily<qint64, DesktopHtmlViewController> desktopHtmlViewControllerProvider;

} // namespace qly
