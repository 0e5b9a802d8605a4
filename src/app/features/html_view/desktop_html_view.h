// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "page_browser.h"
#include "html_view_controller.h"
#include "app/shared/workspace/pages_in_sight.h"
#include "providers/provider.h"

#include <QLabel>
#include <QWidget>

#include <atomic>
#include <functional>
#include <optional>

class QProgressBar;

namespace qly {

class FindBar;

class Debouncer;

// What a tap on a link asks of the features above the page, which know topics, references and
// the workspace. A missing callback leaves such links without effect.
struct PageLinks {
    // A link to a number: the topic with that id, or else the reference with it.
    std::function<void(qint64 id, bool newTab)> openNumber;
    // The second click of a double click on a link to a number: a topic opens on a new tab in
    // place of the first click's opening (Workspace::openTopicOnNewTabInstead).
    std::function<void(qint64 id)> openNumberOnNewTabInstead;
    std::function<void(qint64 id)> openReference;
};

// The shared debouncer of link taps and selection reports (300 ms).
extern const Provider<Debouncer> pageTapDebouncerProvider;

// Shows one prepared page: runs the preparation when its text or the search term changes,
// draws the result, tells single from double taps on links, and reports selections.
class DesktopHtmlView final : public QWidget, public PageCommands {
    Q_OBJECT
public:
    using ControllerCallback = std::function<void(const std::shared_ptr<DesktopHtmlViewController> &)>;

    DesktopHtmlView(ProviderContainer container, PageKey key, QString text, PageLinks links = {},
                    ControllerCallback onController = {}, QWidget *parent = nullptr);
    ~DesktopHtmlView() override;

    void setText(const QString &text);
    // For dialogs: the page takes only the height it needs, up to the maximum.
    void fitContent(int maximumHeight);
    // Room left free above the text (for a toolbar floating over it).
    void setTopOffset(int offset);

    // The link rule: anchor addresses open the reference named by the matching a element;
    // other addresses go to the tap callback. Yields whether the tap was handled.
    bool handleLinkTap(const QString &address);
    // A tap opens its link at once; a second tap that makes it a double tap, wherever it lands,
    // opens it on a new tab in place of that opening.
    bool onLinkTapped(const QString &address);
    // Hands a topic or reference address to the links; yields whether the address was understood.
    bool openUrl(const QString &address, bool newTab);
    // A link opened on a new tab at once (a reference opens its dialog); any pending tap is dropped.
    bool openOnNewTab(const QString &address);

    PageBrowser *browser() const { return m_browser; }
    QProgressBar *progressBar() const { return m_progress; }
    QLabel *notice() const { return m_notice; }
    // Whether a preparation run is under way.
    bool preparing() const { return m_preparing; }
    DesktopHtmlViewController &controller() const { return *m_controller; }
    // The ids of the marks under a point of the browser's viewport.
    QList<qint64> marksUnder(QPoint viewportPoint) const;
    const QString &renderedHtml() const { return m_rendered; }
    // The search term the page marks, if any.
    const std::optional<QString> &markedTerm() const { return m_term; }
    FindBar *findBar() const { return m_find; }
    void openFind() override;
    void findAgain(bool backwards) override;
    void copySelection() override;
    bool print() override { return m_printHandler && (m_printHandler(), true); }
    // What File > Print does while this page is in sight.
    void setPrintHandler(std::function<void()> handler) { m_printHandler = std::move(handler); }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Follows the search panel: a changed term marks the page again (a hidden page once shown).
    void followSearchTerm(std::optional<QString> term);
    void schedulePreparation();
    // Prepares the page's text on a worker; the result becomes the controller's state here.
    void startPreparation();
    void render(const QString &prepared);
    // Gives the browser the rendered page (m_rendered) with QTextBrowser::setHtml.
    void setPage(const QString &styleSheet, int scroll);
    void reportSelection();
    // Tells the page controller where the selection lies among the text markers.
    void reportSelectionPoints();

    ProviderContainer m_container;
    QString m_text;
    std::optional<QString> m_term;
    PageLinks m_links;
    ControllerCallback m_onController;
    std::shared_ptr<DesktopHtmlViewController> m_controller;
    std::shared_ptr<Debouncer> m_debouncer;
    Subscription m_controllerSubscription;
    Subscription m_workspaceSubscription;
    bool m_termStale = false;
    Subscription m_stateSubscription;
    PageBrowser *m_browser;
    QProgressBar *m_progress;
    QString m_rendered;
    // The selection last reported: a press on a link says "changed" without changing it, and such
    // a report must not cancel the tap that follows.
    QString m_reportedSelection;
    bool m_preparationScheduled = false;
    bool m_scrollRegistered = false;
    void scrollToAnchor(const QString &name);
    // An anchor asked for while the page was still being prepared: scrolled to once it is set.
    std::optional<QString> m_pendingAnchor;
    int m_fitContent = 0;
    // The preparation run on a worker: a newer run, or the view going, cancels the older one.
    quint64 m_generation = 0;
    std::shared_ptr<std::atomic_bool> m_cancel;
    bool m_preparing = false;
    QLabel *m_notice; // what the page leaves out (search marks beyond the most it shows)
    FindBar *m_find;
    std::function<void()> m_printHandler;
    int m_topOffset = 0;
    std::shared_ptr<PagesInSight> m_inSight;
    Subscription m_readerSettingsSubscription;
    void placeFindBar();
};

} // namespace qly
