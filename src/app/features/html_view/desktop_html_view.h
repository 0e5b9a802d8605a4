#pragma once

#include "providers/provider.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QTextBrowser>
#include <QWidget>

#include <functional>
#include <optional>

class QProgressBar;

namespace qly {

class Debouncer;
class DesktopHtmlViewController;

// The text browser of a page: serves the page's inline pictures and leaves unselectable text
// (links, references, data) out of what is reported and copied.
class PageBrowser final : public QTextBrowser {
    Q_OBJECT
public:
    explicit PageBrowser(QWidget *parent = nullptr);

    void setImages(QHash<QString, QImage> images) { m_images = std::move(images); }
    // The selected text without its unselectable parts; the parts around them are joined by a space.
    QString selectedPageText() const;
    QVariant loadResource(int type, const QUrl &name) override;
    // Room above the text inside the page (it scrolls with the text); kept across new content.
    void setTopMargin(int top);
    void applyTopMargin();
    // Finds the runs of text that must not be selected; called after new content is set.
    void indexUnselectable();

protected:
    QMimeData *createMimeDataFromSelection() const override;

private:
    QHash<QString, QImage> m_images;
    std::vector<std::pair<int, int>> m_unselectable; // [start, end) document positions
    int m_topMargin = 0;
};

// The shared debouncer of link taps and selection reports (300 ms).
extern const Provider<Debouncer> pageTapDebouncerProvider;

// Shows one prepared page: runs the preparation when its text or the search term changes,
// draws the result, tells single from double taps on links, and reports selections.
class DesktopHtmlView final : public QWidget {
    Q_OBJECT
public:
    using ControllerCallback = std::function<void(const std::shared_ptr<DesktopHtmlViewController> &)>;

    DesktopHtmlView(ProviderContainer container, qint64 id, QString text, ControllerCallback onController = {},
                    QWidget *parent = nullptr);
    ~DesktopHtmlView() override;

    void setText(const QString &text);
    // For dialogs: the page takes only the height it needs, up to the maximum.
    void fitContent(int maximumHeight);
    // Room left free above the text (for a toolbar floating over it).
    void setTopOffset(int offset);
    // Reads the workspace's search term again; a changed term starts a new preparation.
    void refreshSearchTerm();

    // The link rule: anchor addresses open the reference named by the matching a element;
    // other addresses go to the tap callback. Yields whether the tap was handled.
    bool handleLinkTap(const QString &address);
    // Counts taps: a tap while a first one is pending is a double tap.
    bool onLinkTapped(const QString &address);
    // Opens a topic (or the reference dialog); yields whether the address was understood.
    bool openUrl(const QString &address, bool newTab);

    PageBrowser *browser() const { return m_browser; }
    QProgressBar *progressBar() const { return m_progress; }
    DesktopHtmlViewController &controller() const { return *m_controller; }
    const QString &renderedHtml() const { return m_rendered; }

private:
    void schedulePreparation();
    void render(const QString &prepared);
    void reportSelection();
    void showReference(qint64 id);

    ProviderContainer m_container;
    qint64 m_id;
    QString m_text;
    std::optional<QString> m_term;
    ControllerCallback m_onController;
    std::shared_ptr<DesktopHtmlViewController> m_controller;
    std::shared_ptr<Debouncer> m_debouncer;
    Subscription m_controllerSubscription;
    Subscription m_stateSubscription;
    PageBrowser *m_browser;
    QProgressBar *m_progress;
    QString m_rendered;
    int m_tapCount = 0;
    bool m_preparationScheduled = false;
    bool m_scrollRegistered = false;
    int m_fitContent = 0;
};

// The translation stage: shows the text, or its translation while a target language is chosen.
class HtmlView final : public QWidget {
    Q_OBJECT
public:
    HtmlView(ProviderContainer container, qint64 id, QString html, DesktopHtmlView::ControllerCallback onController = {},
             QWidget *parent = nullptr);

    // The workspace's language changed: translate again (none shows the text unchanged).
    void setLanguage(const std::optional<QString> &code);
    DesktopHtmlView *page() const { return m_page; }
    QString errorText() const;

private:
    void show(const QString &text);
    void showError(const QString &message);

    ProviderContainer m_container;
    qint64 m_id;
    QString m_html;
    DesktopHtmlView::ControllerCallback m_onController;
    QPointer<DesktopHtmlView> m_page;
    QPointer<QWidget> m_error;
    quint64 m_request = 0;
};

} // namespace qly
