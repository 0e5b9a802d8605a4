// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/features/annotations/annotation.h"
#include "app/shared/models/topic.h"
#include "app/utils/navigation.h"
#include "providers/provider.h"
#include "providers/state_notifier.h"

#include <QString>

#include <functional>
#include <optional>

namespace qly {

class AnnotationsService;
class AssetLoader;
class PrintPageServer;
class DesktopHtmlViewController;
class EventBus;
class TopicService;
class Workspace;

struct TopicState {
    std::optional<QString> textSelection;
    AsyncValue<Topic> topic;
    AsyncValue<QString> printAvaibility;
    std::optional<Annotations> annotations;

    QString toString() const;
    friend bool operator==(const TopicState &, const TopicState &) = default;
};

// Loads one topic and its annotations, keeps the selected text and owns the topic's page links.
class TopicController final : public StateNotifier<TopicState>,
                              public NavigationController,
                              public std::enable_shared_from_this<TopicController> {
public:
    // What printing needs: the print style sheet's asset, the publisher's domain for the page's
    // foot, the way to open the page's address in the browser (yields whether it opened), and
    // the program's own print preview of a page, for when it does not.
    struct Printing {
        std::shared_ptr<AssetLoader> assets;
        QString publisherDomain;
        std::function<bool(const QString &address)> openUrl;
        std::function<void(const QString &page, const QString &title)> printHere;
        // The next port to try for the print page (by default a random one from 8000 to 8999).
        std::function<quint16()> nextPort;
    };
    // How many ports the print page server tries before it gives up.
    static constexpr int printPortAttempts = 20;

    TopicController(qint64 topicId, std::shared_ptr<EventBus> bus, std::shared_ptr<TopicService> topics,
                    std::shared_ptr<AnnotationsService> annotations,
                    std::function<std::shared_ptr<Workspace>()> workspace, Printing printing = {});
    ~TopicController() override;

    // Starts loading; called once after creation.
    void init();
    qint64 topicId() const { return m_topicId; }
    std::optional<Topic> topic() const;

    void onHtmlViewControllerCreated(const std::shared_ptr<DesktopHtmlViewController> &controller);
    // Waits for the topic, then keeps the selection (none for empty text); may scroll to it.
    // Nothing happens when the topic fails to load or the controller goes first.
    QCoro::Task<> onSelectionChanged(QString text, bool scrollTo = false);
    // Scrolls the page to an anchor; asked before the page is there, once it is.
    void scrollTo(const QString &anchorId);
    void search(const QString &text);
    void toggleNotes();

    // A candidate with an id takes that mark off; one without takes off the mark of its kind that
    // the page's selection lies in, or else marks the selection. The row and the body change in
    // one transaction on the body as stored then; the body listeners hear the new body. A mark
    // that an update took out of the text loses its row, and the reader is told.
    QCoro::Task<> addOrRemoveAnnoation(Annotation candidate);
    // The stored annotation of that kind that the page's selection lies in, if any.
    std::optional<Annotation> markAroundSelection(AnnotationType type) const;
    // Opens the print page's address in the browser, starting its server first when no view shows
    // the topic; fails with the server's error when it could not start.
    QCoro::Task<> print();
    // Prints the same page through the program's own print preview (File > Print).
    QCoro::Task<> printPreview();
    // A view of the topic was shown or hidden. The print page server starts when a view first
    // shows the topic (or at a Print), so topics nobody looked at hold no listening socket, and
    // then lives as long as the controller.
    void setShown(bool shown);
    // What the page shows when it is not the stored text (a translation of it, heading included),
    // or nothing: the print page prints what the reader reads.
    void setShownTranslation(std::optional<QString> html) { m_shownTranslation = std::move(html); }
    // The port of the running print page server, if any.
    std::optional<quint16> printPort() const;

    // The same, for the context menu: a failure meant for the reader shows as an error snackbar.
    void annotate(const Annotation &candidate);
    // The topic's body as stored now (the loaded one until a mark or an update changes it).
    const QString &body() const { return m_body; }
    Subscription addBodyListener(std::function<void(const QString &)> listener)
    {
        return m_bodyListeners.add(std::move(listener));
    }

    void dispose() override;

protected:
    std::shared_ptr<EventBus> eventBus() const override { return m_bus; }
    QString controllerName() const override { return QStringLiteral("TopicController"); }

private:
    // Reads the topic and its annotations; again after every content update, keeping what the
    // page shows until the new text is there.
    QCoro::Task<> load();
    void showBody(const QString &body);
    // Composes the print page and hands it to the program's print preview.
    static QCoro::Task<> previewPage(std::weak_ptr<TopicController> alive);
    // The topic as the reader reads it: the stored one, or its shown translation (heading as name).
    Topic shownTopic(qint64 id) const;
    // Composes the print page and serves it; the state then holds its address or the failure.
    QCoro::Task<> startPrintServer(Topic topic);

    qint64 m_topicId;
    std::shared_ptr<EventBus> m_bus;
    std::shared_ptr<TopicService> m_topics;
    std::shared_ptr<AnnotationsService> m_annotations;
    std::function<std::shared_ptr<Workspace>()> m_workspace; // read at each use
    std::weak_ptr<DesktopHtmlViewController> m_page;
    // Resumes every coroutine waiting for the topic, whatever the outcome; each one checks
    // what it finds once it runs again.
    void resumeWaiting(bool later);

    std::optional<Topic> m_loaded; // the completion signal's value
    QString m_body;
    ListenerList<const QString &> m_bodyListeners;
    Printing m_printing;
    std::unique_ptr<PrintPageServer> m_printServer;
    int m_shownViews = 0;
    std::optional<QString> m_shownTranslation;
    bool m_printStarting = false;
    quint64 m_printRun = 0; // the newest start has the last word
    Subscription m_updates;
    Subscription m_marks;
    std::optional<QString> m_pendingScroll; // asked for before the page was there
    quint64 m_loads = 0;                    // the newest load has the last word
    std::vector<std::coroutine_handle<>> m_waitingForTopic;
};

extern const AutoDisposeFamily<qint64, TopicController> topicControllerProvider;

} // namespace qly
