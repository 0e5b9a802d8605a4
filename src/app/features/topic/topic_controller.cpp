// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "topic_controller.h"
#include "app/features/annotations/marks_list.h"
#include "print_preview.h"
#include "app/features/annotations/annotations_service.h"
#include "print_page_server.h"
#include "topic_service.h"
#include "app/shared/services/asset_loader.h"
#include "app/shared/services/plugin_providers.h"
#include "app/utils/env.h"
#include "app/utils/logger.h"
#include "platform/plugins.h"
#include "app/features/html_view/html_view_controller.h"
#include "app/shared/workspace/workspace.h"
#include "app/utils/event_bus.h"
#include "app/utils/exception.h"
#include "app/utils/zone.h"

#include <QDate>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QUrl>

namespace qly {

const AutoDisposeFamily<qint64, TopicController> topicControllerProvider{[](Ref &ref, const qint64 &id) {
    TopicController::Printing printing;
    printing.assets = ref.read(assetLoaderProvider);
    printing.publisherDomain = ref.read(configProvider)->publisherDomain();
    printing.openUrl = [registry = ref.read(pluginRegistryProvider)](const QString &address) {
        // No launcher, or one that fails, is a browser that did not open.
        try {
            if (auto launcher = registry->get<UrlLauncherPlugin>(PluginRegistry::urlLauncher))
                return launcher->launch(QUrl(address));
        } catch (...) {
        }
        return false;
    };
    printing.printHere = &showPrintPreview;
    auto controller = std::make_shared<TopicController>(id, ref.read(eventBusProvider), ref.read(topicServiceProvider),
                                                        ref.read(annotationsServiceProvider), workspaceReader(ref),
                                                        std::move(printing));
    controller->init();
    ref.onDispose([weak = std::weak_ptr<TopicController>(controller)] {
        if (auto alive = weak.lock())
            alive->dispose();
    });
    return controller;
}};

QString TopicState::toString() const
{
    auto async = [](const auto &value, auto text) {
        return value.when([&](const auto &data) { return QStringLiteral("AsyncData(%1)").arg(text(data)); },
                          [](std::exception_ptr e) { return QStringLiteral("AsyncError(%1)").arg(errorText(e)); },
                          [] { return QStringLiteral("AsyncLoading()"); });
    };
    QStringList annotationTexts;
    if (annotations)
        for (const Annotation &a : *annotations)
            annotationTexts << a.toString();
    return QStringLiteral("TopicState(textSelection: %1, topic: %2, printAvaibility: %3, annotations: %4)")
        .arg(textSelection.value_or(QStringLiteral("null")), async(topic, [](const Topic &t) { return t.toString(); }),
             async(printAvaibility, [](const QString &s) { return s; }),
             annotations ? QStringLiteral("[") + annotationTexts.join(", ") + QStringLiteral("]")
                         : QStringLiteral("null"));
}

TopicController::TopicController(qint64 topicId, std::shared_ptr<EventBus> bus, std::shared_ptr<TopicService> topics,
                                 std::shared_ptr<AnnotationsService> annotations,
                                 std::function<std::shared_ptr<Workspace>()> workspace, Printing printing)
    : StateNotifier(TopicState{}), m_topicId(topicId), m_bus(std::move(bus)), m_topics(std::move(topics)),
      m_annotations(std::move(annotations)), m_workspace(std::move(workspace)), m_printing(std::move(printing))
{
}

void TopicController::init()
{
    spawn(load());
    // A content update may have rewritten the topic: it is read again, so that nothing the reader
    // does next works on the old text.
    std::weak_ptr<TopicController> weak = weak_from_this();
    if (m_bus)
        m_updates = m_bus->on<UpdateEvent>([weak](const UpdateEvent &) {
            if (auto self = weak.lock(); self && self->mounted())
                spawn(self->load());
        });
    // A mark taken off (or put back) from the list of all marks changed the stored body.
    if (m_bus)
        m_marks = m_bus->on<MarksChangedEvent>([weak](const MarksChangedEvent &event) {
            if (auto self = weak.lock(); self && self->mounted() && event.topicId == self->m_topicId)
                spawn(self->load());
        });
}

QCoro::Task<> TopicController::load()
{
    std::weak_ptr<TopicController> alive = weak_from_this();
    auto topics = m_topics;
    auto annotationsService = m_annotations;
    const qint64 id = m_topicId;
    const quint64 load = ++m_loads;
    const bool again = m_loaded.has_value();
    AsyncValue<Topic> outcome;
    std::optional<Annotations> annotations;
    try {
        const Topic topic = co_await topics->byId(id);
        annotations = co_await annotationsService->getAnnotationsByData(id);
        outcome = AsyncValue<Topic>::data(topic);
    } catch (...) {
        outcome = AsyncValue<Topic>::error(std::current_exception());
        annotations.reset();
    }
    auto self = alive.lock();
    if (!self || !self->mounted() || self->m_loads != load)
        co_return;
    TopicState next = self->state();
    next.topic = outcome;
    next.annotations = annotations;
    if (outcome.hasValue()) {
        self->m_loaded = outcome.value();
        if (!again)
            self->m_body = outcome.value().body(); // what the first view of the state reads
    }
    self->setState(next);
    self->resumeWaiting(true);
    if (!outcome.hasValue())
        co_return;
    if (again)
        self->showBody(outcome.value().body());
    else if (self->m_shownViews > 0)
        spawn(self->startPrintServer(outcome.value()));
}

void TopicController::setShown(bool shown)
{
    // Once started, the server stays until the controller goes: a browser may ask for the page
    // long after Print was pressed, from a tab the reader has left since.
    m_shownViews = std::max(0, m_shownViews + (shown ? 1 : -1));
    if (m_shownViews > 0 && !m_printServer && !m_printStarting && m_loaded && mounted())
        spawn(startPrintServer(*m_loaded));
}

void TopicController::showBody(const QString &body)
{
    if (body == m_body)
        return;
    m_body = body;
    m_bodyListeners.notify(m_body);
}

QCoro::Task<> TopicController::startPrintServer(Topic topic)
{
    std::weak_ptr<TopicController> alive = weak_from_this();
    const Printing printing = m_printing;
    m_printStarting = true;
    const quint64 run = ++m_printRun;
    std::unique_ptr<PrintPageServer> server;
    AsyncValue<QString> availability;
    QString css;
    try {
        if (!printing.assets)
            throw AppException(QStringLiteral("Unknown error occured"));
        css = co_await printing.assets->loadString(QStringLiteral("assets/css.css"));
        // Composed when the browser asks: the topic as stored then, marks and updates included.
        server = std::make_unique<PrintPageServer>([alive, css, domain = printing.publisherDomain, id = topic.id()] {
            auto self = alive.lock();
            if (!self || !self->m_loaded)
                return QString();
            return composePrintPage(self->shownTopic(id), css, domain, QDate::currentDate().year());
        });
        auto self = alive.lock();
        if (!self || !self->mounted() || self->m_printRun != run)
            co_return; // the tab closed or hid while the style sheet loaded: the server never serves
        // A port that another program (or another topic) holds is no reason to give up: a few
        // more are tried before the start fails.
        auto nextPort = printing.nextPort ? printing.nextPort : [] {
            return static_cast<quint16>(8000 + QRandomGenerator::global()->bounded(1000));
        };
        for (int attempt = 1;; ++attempt) {
            try {
                availability = AsyncValue<QString>::data(server->start(nextPort()));
                break;
            } catch (const ListenFailure &) {
                if (attempt >= printPortAttempts)
                    throw;
            }
        }
    } catch (...) {
        logError(QStringLiteral("init TopicController"), std::current_exception());
        availability = AsyncValue<QString>::error(
            std::make_exception_ptr(AppException(printFailureMessage(std::current_exception()))));
        server.reset();
    }
    auto self = alive.lock();
    if (!self || !self->mounted() || self->m_printRun != run)
        co_return; // gone, or hidden again meanwhile: the new server closes with this frame
    self->m_printStarting = false;
    self->m_printServer = std::move(server);
    TopicState next = self->state();
    next.printAvaibility = availability;
    self->setState(next);
}

// Hands runAsync's task straight on (compiler: temporaries, see providers/task.h).
QCoro::Task<> TopicController::print()
{
    auto open = m_printing.openUrl;
    return runAsync(
        [alive = weak_from_this(), open](Progress, Message) -> QCoro::Task<> {
            auto self = alive.lock();
            if (!self)
                co_return;
            if (!self->m_printServer && !self->m_printStarting && self->m_loaded &&
                !self->state().printAvaibility.hasError()) {
                QCoro::Task<> starting = self->startPrintServer(*self->m_loaded);
                self.reset(); // not held while the server starts
                co_await std::move(starting);
                self = alive.lock();
                if (!self)
                    co_return;
            }
            const AsyncValue<QString> availability = self->state().printAvaibility;
            if (availability.hasError())
                std::rethrow_exception(availability.error());
            if (!availability.hasValue() || (open && open(availability.value())))
                co_return;
            // No browser, or the desktop would not open the page: the program prints it itself.
            self.reset();
            QCoro::Task<> previewing = previewPage(alive);
            co_await std::move(previewing);
        },
        QStringLiteral("print"));
}

QCoro::Task<> TopicController::printPreview()
{
    return runAsync([alive = weak_from_this()](Progress, Message) { return previewPage(alive); },
                    QStringLiteral("print"));
}

QCoro::Task<> TopicController::previewPage(std::weak_ptr<TopicController> alive)
{
    auto self = alive.lock();
    if (!self || !self->m_loaded)
        co_return;
    const Printing printing = self->m_printing;
    if (!printing.assets || !printing.printHere)
        throw AppException(QStringLiteral("Unknown error occured"));
    self.reset(); // not held while the style sheet loads
    const QString css = co_await printing.assets->loadString(QStringLiteral("assets/css.css"));
    self = alive.lock();
    if (!self || !self->m_loaded)
        co_return;
    const Topic shown = self->shownTopic(self->m_topicId);
    printing.printHere(composePrintPage(shown, css, printing.publisherDomain, QDate::currentDate().year()),
                       shown.name());
}

Topic TopicController::shownTopic(qint64 id) const
{
    if (!m_shownTranslation)
        return Topic(id, m_loaded->name(), m_body);
    // A translation is of the page's heading and body together: its heading is the printed
    // title, in place of the stored name, so that the page has one heading, in one language.
    static const QRegularExpression heading(
        QStringLiteral(R"(^\s*<h2\b[^>]*\bid\s*=\s*["']?topic-name["']?[^>]*>(.*?)</h2\s*>)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch lead = heading.match(*m_shownTranslation);
    if (!lead.hasMatch())
        return Topic(id, m_loaded->name(), *m_shownTranslation);
    const QString title = QTextDocumentFragment::fromHtml(lead.captured(1)).toPlainText().simplified();
    return Topic(id, title.isEmpty() ? m_loaded->name() : title, m_shownTranslation->mid(lead.capturedEnd()));
}

std::optional<quint16> TopicController::printPort() const
{
    if (!m_printServer || m_printServer->port() == 0)
        return std::nullopt;
    return m_printServer->port();
}

void TopicController::resumeWaiting(bool later)
{
    for (auto handle : std::exchange(m_waitingForTopic, {})) {
        if (later) // not from inside the state notification that announced the topic
            QTimer::singleShot(0, [handle] { handle.resume(); });
        else
            handle.resume();
    }
}

std::optional<Topic> TopicController::topic() const
{
    return m_loaded;
}

void TopicController::onHtmlViewControllerCreated(const std::shared_ptr<DesktopHtmlViewController> &controller)
{
    m_page = controller;
    if (auto anchor = std::exchange(m_pendingScroll, std::nullopt))
        controller->scrollTo(*anchor);
    std::weak_ptr<TopicController> weak = weak_from_this();
    controller->onSelectionChanged = [weak](const QString &text, bool scrollTo) {
        if (auto self = weak.lock())
            spawn(self->onSelectionChanged(text, scrollTo));
    };
}

namespace {
// Suspends until the controller's loading has ended, or the controller has gone.
struct TopicLoaded {
    std::vector<std::coroutine_handle<>> *waiting;
    bool ready;
    bool await_ready() const noexcept { return ready; }
    void await_suspend(std::coroutine_handle<> handle) { waiting->push_back(handle); }
    void await_resume() const noexcept {}
};
} // namespace

QCoro::Task<> TopicController::onSelectionChanged(QString text, bool scrollTo)
{
    std::weak_ptr<TopicController> alive = weak_from_this();
    if (!m_loaded)
        co_await TopicLoaded{&m_waitingForTopic, false};
    auto self = alive.lock();
    if (!self || !self->mounted() || !self->m_loaded)
        co_return;
    TopicState next = self->state();
    next.textSelection = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    self->setState(next);
    if (scrollTo)
        self->scrollTo(text.section(QLatin1Char(' '), 0, 0));
}

void TopicController::scrollTo(const QString &anchorId)
{
    if (auto page = m_page.lock())
        page->scrollTo(anchorId);
    else
        m_pendingScroll = anchorId; // for the page still to come
}

void TopicController::search(const QString &text)
{
    if (auto workspace = m_workspace())
        workspace->search(text);
}

void TopicController::toggleNotes()
{
    if (auto workspace = m_workspace())
        workspace->toogleNotesSidebar();
}

std::optional<Annotation> TopicController::markAroundSelection(AnnotationType type) const
{
    auto page = m_page.lock();
    if (!page || !state().annotations)
        return std::nullopt;
    const QList<qint64> around = page->marksAroundSelection(type);
    for (const Annotation &annotation : *state().annotations)
        if (annotation.type == type && annotation.id && around.contains(*annotation.id))
            return annotation;
    return std::nullopt;
}

QCoro::Task<> TopicController::addOrRemoveAnnoation(Annotation candidate)
{
    std::weak_ptr<TopicController> alive = weak_from_this();
    if (!m_loaded || !state().annotations)
        co_return;
    auto service = m_annotations;
    auto bus = m_bus;

    // What the candidate takes off: the stored mark it names, or the one of its kind around the
    // selection. Another mark of the same words elsewhere is not this one.
    std::optional<Annotation> removing;
    if (candidate.id) {
        removing = candidate;
        for (const Annotation &known : *state().annotations)
            if (known.id == candidate.id)
                removing = known;
    } else {
        removing = markAroundSelection(candidate.type);
    }

    std::optional<MarkChange> change;
    if (removing) {
        change = co_await service->removeMark(*removing);
    } else {
        auto page = m_page.lock();
        std::optional<BodyMarker> marker = page ? page->selectionMarker(candidate.type) : std::nullopt;
        if (!marker)
            co_return; // nothing selected on the stored text: nothing changes
        change = co_await service->addMark(candidate, std::move(*marker));
    }
    if (change)
        bus->emit(AnnotationRefreshEvent());
    if (removing && change && change->body) {
        // A mark taken off from the page can be put back, row and body exactly, for a while. (A
        // row whose mark an update had already taken out of the text goes with its own message.)
        bus->emit(MarksChangedEvent(change->annotation.dataId));
        offerMarkUndo(service, bus, *change);
    }

    auto self = alive.lock();
    if (!self || !self->mounted())
        co_return;
    TopicState next = self->state();
    next.textSelection.reset();
    if (change && next.annotations) {
        Annotations list = next.annotations->toList();
        if (removing)
            list.removeIf([&](const Annotation &a) { return a.id == change->annotation.id; });
        else
            list.append(change->annotation);
        next.annotations = list;
    }
    self->setState(next);
    if (change && change->body)
        self->showBody(*change->body);
    if (removing && change && !change->body)
        self->showSnackbar(QStringLiteral("That mark was no longer in the topic's text (an update rewrote it), so it "
                                          "has been removed from your marks"));
}

void TopicController::annotate(const Annotation &candidate)
{
    std::weak_ptr<TopicController> weak = weak_from_this();
    spawn(runAsync(
        [weak, candidate](Progress, Message) -> QCoro::Task<> {
            if (auto self = weak.lock())
                co_await self->addOrRemoveAnnoation(candidate);
        },
        QStringLiteral("addOrRemoveAnnoation"), false));
}

TopicController::~TopicController()
{
    // The waiters find the controller gone and end.
    resumeWaiting(false);
}

void TopicController::dispose()
{
    m_updates = Subscription();
    m_marks = Subscription();
    m_printServer.reset(); // its port closes with it
    StateNotifier::dispose();
    resumeWaiting(false);
}

} // namespace qly
