// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "route_stack.h"
#include "loading_progress.h"
#include "snackbar_host.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <QTimer>

#include <coroutine>

namespace qly {

namespace {

// Covers the route stack, dims what lies below and centres the dialog's content.
class DialogBarrier final : public QWidget {
public:
    DialogBarrier(RouteStack *routeStack, Route *route)
        : QWidget(routeStack), m_routeStack(routeStack), m_route(route), m_options(route->options())
    {
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::StrongFocus);
        if (!route->options().barrierLabel.isEmpty())
            setAccessibleName(route->options().barrierLabel);
    }

    void setContent(QWidget *content)
    {
        m_content = content;
        content->setParent(this);
        m_effect = new QGraphicsOpacityEffect(content);
        m_effect->setOpacity(0.0);
        content->setGraphicsEffect(m_effect);
        content->show();
    }

    void enter(std::chrono::milliseconds duration)
    {
        auto *animation = new QVariantAnimation(this);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        animation->setDuration(static_cast<int>(duration.count()));
        animation->setEasingCurve(QEasingCurve::OutCubic);
        connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_progress = v.toReal();
            if (m_effect)
                m_effect->setOpacity(m_options.transition == Route::DialogOptions::Transition::slide ? 1.0 : m_progress);
            placeContent();
            update();
        });
        connect(animation, &QVariantAnimation::finished, this, [this] {
            m_progress = 1.0;
            if (m_content)
                m_content->setGraphicsEffect(nullptr); // the effect costs a repaint of the subtree
            m_effect = nullptr;
            placeContent();
            update();
        });
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }

    void placeContent()
    {
        if (!m_content)
            return;
        using Transition = Route::DialogOptions::Transition;
        const auto &options = m_options;
        QSize size = options.fill ? this->size()
                                  : m_content->sizeHint()
                                        .expandedTo(m_content->minimumSize())
                                        .boundedTo(m_content->maximumSize())
                                        .boundedTo(this->size());
        QRect box(QPoint(0, 0), size);
        box.moveCenter(rect().center());
        if (m_progress < 1.0 && options.transition == Transition::fadeScale) {
            // Fade and scale in: from 90 % to full size.
            const qreal scale = 0.9 + 0.1 * m_progress;
            const QPoint centre = box.center();
            box.setSize(QSize(qRound(size.width() * scale), qRound(size.height() * scale)));
            box.moveCenter(centre);
        } else if (m_progress < 1.0 && options.transition == Transition::slide) {
            box.translate(qRound((1.0 - m_progress) * width()), 0); // in from the right
        }
        m_content->setGeometry(box);
    }

    qreal progress() const { return m_progress; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QColor colour = m_options.barrierColor;
        colour.setAlphaF(static_cast<float>(colour.alphaF() * m_progress));
        painter.fillRect(rect(), colour);
    }
    void resizeEvent(QResizeEvent *) override { placeContent(); }
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        if (m_content && m_content->geometry().contains(event->position().toPoint()))
            return;
        if (m_options.barrierDismissible && m_route && m_routeStack->top() == m_route)
            m_routeStack->maybePop();
    }

private:
    RouteStack *m_routeStack;
    // The route is deleted before its barrier (which goes on the next turn of the event loop, its
    // animation with it), so the barrier keeps what it draws by and watches the route itself.
    QPointer<Route> m_route;
    const Route::DialogOptions m_options;
    QPointer<QWidget> m_content;
    QGraphicsOpacityEffect *m_effect = nullptr;
    qreal m_progress = 0.0;
};

} // namespace

Route::Route(Kind kind, QWidget *content, DialogOptions options)
    : m_kind(kind), m_content(content), m_options(std::move(options))
{
}

Route::~Route()
{
    settle(QVariant());
    if (m_host)
        m_host->deleteLater();
}

void Route::settle(const QVariant &result)
{
    if (std::exchange(m_settled, true))
        return;
    Q_EMIT popped(result);
}

RouteStack::RouteStack(QWidget *parent) : QWidget(parent), m_snackbars(new SnackbarHost(this))
{
    setFocusPolicy(Qt::ClickFocus);
}

RouteStack::~RouteStack()
{
    for (Route *route : m_routes)
        delete route;
}

RouteStack *RouteStack::nearestAbove(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (auto *routeStack = qobject_cast<RouteStack *>(w))
            return routeStack;
    return nullptr;
}

RouteStack *RouteStack::outermostAbove(QWidget *widget)
{
    RouteStack *outermost = nullptr;
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (auto *routeStack = qobject_cast<RouteStack *>(w))
            outermost = routeStack;
    return outermost;
}

void RouteStack::setHome(QWidget *page)
{
    while (pop()) {
    }
    if (!m_routes.empty()) {
        delete m_routes.front();
        m_routes.clear();
    }
    push(new Route(Route::Kind::page, page, {}));
}

Route *RouteStack::pushPage(QWidget *page, const QString &name)
{
    Route::DialogOptions options;
    options.name = name;
    return push(new Route(Route::Kind::page, page, options));
}

Route *RouteStack::pushDialog(QWidget *content, Route::DialogOptions options)
{
    return push(new Route(Route::Kind::dialog, content, std::move(options)));
}

namespace {
// What a shown dialog was closed with. The route's signal resumes the waiting coroutine on the
// next turn of the event loop; that turn does not depend on the route, which may be gone by then.
struct DialogOutcome {
    bool settled = false;
    QVariant value;
    std::coroutine_handle<> waiting;

    void settle(const QVariant &result)
    {
        if (std::exchange(settled, true))
            return;
        value = result;
        if (waiting)
            QTimer::singleShot(0, [handle = waiting] { handle.resume(); });
    }
};

struct DialogClosed {
    std::shared_ptr<DialogOutcome> outcome;
    bool await_ready() const noexcept { return outcome->settled; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { outcome->waiting = handle; }
    QVariant await_resume() const { return outcome->value; }
};

QCoro::Task<QVariant> closedWith(std::shared_ptr<DialogOutcome> outcome)
{
    DialogClosed closed{std::move(outcome)};
    co_return co_await closed;
}
} // namespace

QCoro::Task<QVariant> RouteStack::showDialog(QWidget *content, Route::DialogOptions options)
{
    Route *route = pushDialog(content, std::move(options));
    auto outcome = std::make_shared<DialogOutcome>();
    connect(route, &Route::popped, [outcome](const QVariant &result) { outcome->settle(result); });
    return closedWith(std::move(outcome));
}

Route *RouteStack::push(Route *route)
{
    route->setParent(nullptr);
    if (route->kind() == Route::Kind::page) {
        route->m_host = route->content();
        route->content()->setParent(this);
        route->content()->setAutoFillBackground(true);
    } else {
        auto *barrier = new DialogBarrier(this, route);
        barrier->setContent(route->content());
        route->m_host = barrier;
        barrier->setGeometry(rect());
        barrier->enter(route->options().transitionDuration);
    }
    m_routes.push_back(route);
    route->host()->setGeometry(rect());
    route->host()->show();
    route->host()->raise();
    if (route->kind() == Route::Kind::dialog)
        route->host()->setFocus();
    m_snackbars->raiseAbovePages(route->kind() == Route::Kind::page);
    return route;
}

bool RouteStack::pop(const QVariant &result)
{
    if (m_routes.size() <= 1)
        return false;
    Route *route = m_routes.back();
    m_routes.pop_back();
    if (route->host())
        route->host()->hide();
    route->settle(result);
    route->deleteLater();
    return true;
}

bool RouteStack::maybePop()
{
    Route *route = top();
    if (!route || !route->userMayPop())
        return false;
    return pop();
}

void RouteStack::popWhileNamed(const QString &name)
{
    while (top() && top()->name() == name && pop()) {
    }
}

Route *RouteStack::showLoading(std::shared_ptr<MessageObservable> message, std::shared_ptr<ProgressObservable> progress)
{
    Route::DialogOptions options;
    options.barrierColor = QColor(0, 0, 0, qRound(255 * 0.87));
    options.name = QString::fromLatin1(loadingRouteName);
    options.userMayPop = false;
    auto *view = message && progress ? new LoadingProgress(std::move(progress), std::move(message))
                                     : LoadingProgress::simple();
    return pushDialog(view, options);
}

void RouteStack::hideLoading()
{
    popWhileNamed(QString::fromLatin1(loadingRouteName));
}

Route *RouteStack::top() const
{
    return m_routes.empty() ? nullptr : m_routes.back();
}

QStringList RouteStack::routeNames() const
{
    QStringList names;
    for (const Route *route : m_routes)
        names << route->name();
    return names;
}

void RouteStack::showAppSnackbar(std::shared_ptr<const Snackbar> snackbar, const QString &text)
{
    m_snackbars->show(snackbar ? std::move(snackbar) : AppSnackbar::text(text));
}

void RouteStack::resizeEvent(QResizeEvent *)
{
    layoutRoutes();
}

void RouteStack::layoutRoutes()
{
    for (Route *route : m_routes) {
        if (route->host())
            route->host()->setGeometry(rect());
    }
    m_snackbars->relayout();
}

void RouteStack::keyPressEvent(QKeyEvent *event)
{
    // Escape closes what lies over the home page: a dialog, or a page such as the user manual.
    if (event->key() == Qt::Key_Escape && top() && (top()->kind() == Route::Kind::dialog || depth() > 1)) {
        maybePop();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace qly
