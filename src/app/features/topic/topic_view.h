// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/features/html_view/desktop_html_view.h"
#include "app/features/html_view/html_view.h"
#include "providers/provider.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

class QToolButton;
class QMenu;

namespace qly {

class HtmlView;
class TranslationsMenu;
class TopicController;
struct TopicState;

// The floating toolbar of a topic: Print, Bookmark, Translate and Notes.
class TopicToolbar final : public QFrame {
    Q_OBJECT
public:
    TopicToolbar(ProviderContainer container, qint64 topicId, QWidget *parent = nullptr);

    static constexpr int height = 35;
    QToolButton *item(const QString &tooltip) const;
    QWidget *bookmarkBusyIndicator() const { return m_bookmarkBusy; }
    // The language menu once the Translate item has been pressed.
    TranslationsMenu *translationsMenu() const { return m_translations; }

private:
    void showState(const TopicState &state);
    // A press acts on the topic's bookmark as last known. While the look-up loads or a change
    // runs, the item shows progress and a press waits (one press at most) for the answer.
    void pressBookmark();
    void bookmarkChanged(std::optional<bool> bookmarked);
    void settleBookmark();
    void showBookmarked(bool bookmarked);

    ProviderContainer m_container;
    qint64 m_topicId;
    std::shared_ptr<TopicController> m_controller;
    Subscription m_subscription;
    Subscription m_bookmarkWatch;
    bool m_bookmarked = false;
    bool m_lookupLoading = true;
    bool m_changeRunning = false;
    bool m_pressWaiting = false;
    QWidget *m_bookmarkBusy;
    QToolButton *m_print;
    QWidget *m_printBusy;
    QToolButton *m_bookmark;
    QToolButton *m_translate;
    QToolButton *m_notes;
    TranslationsMenu *m_translations = nullptr;
};

// One topic in a workspace tab: a progress indicator while it loads, "No data found" when it
// cannot be read, else its page with the toolbar floating over it.
class TopicView final : public QWidget {
    Q_OBJECT
public:
    // `links` decide what the page's links open.
    TopicView(ProviderContainer container, qint64 topicId, PageLinks links = {}, QWidget *parent = nullptr);
    ~TopicView() override;

    HtmlView *htmlView() const { return m_html; }
    TopicToolbar *toolbar() const { return m_toolbar; }
    TopicController &controller() const { return *m_controller; }
    // The entries the page's context menu adds to the standard ones; `link` is the address of the
    // link the menu was asked over, if any, and `underPointer` the ids of the marks it was asked over.
    void addTopicEntries(QMenu *menu, const QString &link = {}, const QList<qint64> &underPointer = {});

protected:
    void resizeEvent(QResizeEvent *event) override;
    // The topic's print page is served while it is shown.
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void showState(const TopicState &state);
    void placeToolbar();
    // The heading the page shows above the stored body.
    QString lead() const;

    ProviderContainer m_container;
    qint64 m_topicId;
    PageLinks m_links;
    Subscription m_keepAlive;
    std::shared_ptr<TopicController> m_controller;
    Subscription m_subscription;
    Subscription m_bodySubscription;
    QString m_name;
    QString m_body; // the body the page shows
    QPointer<QWidget> m_content;
    QPointer<HtmlView> m_html;
    QPointer<TopicToolbar> m_toolbar;
    bool m_loaded = false;
    bool m_toldShown = false;
};

} // namespace qly
