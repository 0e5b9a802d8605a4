// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "home_view.h"
#include "app/shared/views/adaptive_dialog.h"
#include "focus_chain.h"
#include "app/shared/services/reader_settings.h"
#include "tab_memory.h"
#include "home_controller.h"
#include "home_view_navigator_body.h"
#include "home_view_notes_sidebar.h"
#include "home_view_side_bar.h"
#include "home_view_side_menu.h"
#include "workspace_slots.h"
#include "app/shared/services/local_storage.h"
#include "app/shared/views/layout_views.h"
#include "app/shared/views/route_stack.h"
#include "app/utils/breakpoints.h"
#include "app/utils/constants.h"
#include "app/utils/logger.h"
#include "app/utils/theme.h"
#include "app/utils/zone.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QEasingCurve>
#include <QPainter>
#include <QTimer>

namespace qly {

// ------------------------------------------------------------------ AnimatedMenuIcon

AnimatedMenuIcon::AnimatedMenuIcon(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Menu"));
    setToolTip(QStringLiteral("Menu"));
}

void AnimatedMenuIcon::setProgress(qreal progress)
{
    m_progress = progress;
    update();
}

void AnimatedMenuIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::tintAlpha(AppTheme::scheme().onSurface, 0.08));
        painter.drawEllipse(rect().adjusted(2, 2, -2, -2));
    }
    painter.translate(width() / 2.0, height() / 2.0);
    painter.setPen(QPen(AppTheme::scheme().onSurface, 2.0, Qt::SolidLine, Qt::RoundCap));
    // Each bar moves from its place in the three-bar symbol to its place in a left arrow.
    struct Bar {
        QLineF menu;
        QLineF arrow;
    };
    const Bar bars[] = {
        {QLineF(-9, -6, 9, -6), QLineF(-9, 0, -2, -7)},
        {QLineF(-9, 0, 9, 0), QLineF(-9, 0, 9, 0)},
        {QLineF(-9, 6, 9, 6), QLineF(-9, 0, -2, 7)},
    };
    const qreal p = QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(m_progress);
    for (const Bar &bar : bars) {
        auto mix = [p](QPointF a, QPointF b) { return a * (1.0 - p) + b * p; };
        painter.drawLine(QLineF(mix(bar.menu.p1(), bar.arrow.p1()), mix(bar.menu.p2(), bar.arrow.p2())));
    }
}

// ------------------------------------------------------------------ HomeViewSmallScreenAppbar

HomeViewSmallScreenAppbar::HomeViewSmallScreenAppbar(ProviderContainer container, QWidget *parent)
    : QWidget(parent), m_home(container.read(homeControllerProvider)), m_button(new AnimatedMenuIcon(this))
{
    setObjectName(QStringLiteral("smallScreenAppbar"));
    setFixedHeight(preferredHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->addWidget(m_button);
    row->addStretch(1);
    connect(m_button, &QAbstractButton::clicked, this, [this] { m_home->toggleSideBar(); });
    m_animation = new RunAnimation([this](qreal t) { m_button->setProgress(t); }, m_home->state().sideMenuOpen, this);
    m_subscription = m_home->addListener([this](const HomeState &state) { m_animation->setRun(state.sideMenuOpen); });
}

void HomeViewSmallScreenAppbar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ColorScheme &scheme = AppTheme::scheme();
    painter.fillRect(rect(), scheme.surface);
    painter.setPen(scheme.outlineVariant);
    painter.drawLine(0, height() - 1, width(), height() - 1);
}

// ------------------------------------------------------------------ HomeView

HomeView::HomeView(ProviderContainer container, QWidget *parent) : QWidget(parent), m_container(std::move(container))
{
    setObjectName(QStringLiteral("homeView"));
    m_keepAlive = m_container.listen(homeControllerProvider, [](const auto &) {});
    m_home = m_container.read(homeControllerProvider);
    // The page selection exists before anything can open a topic.
    m_home->setTickerProvider(this);
    new TabMemory(m_container, m_home, this);
    new WorkspaceFocusChain(this);
    m_keepWidth = new QTimer(this);
    m_keepWidth->setSingleShot(true);
    m_keepWidth->setInterval(400);
    connect(m_keepWidth, &QTimer::timeout, this,
            [this] { m_container.read(readerSettingsProvider)->setSideBarWidth(shownSideBarWidth()); });
    m_small = isSmallScreen(this);

    m_body = new HomeViewNavigatorBody(m_container, titleBarHeight(m_small), this);
    m_notes = new HomeViewNotesSidebar(m_container, this);
    m_notesEffect = new QGraphicsOpacityEffect(m_notes);
    m_notes->setGraphicsEffect(m_notesEffect);
    m_notesAnimation = new RunAnimation(
        [this](qreal t) {
            m_notesT = t;
            if (m_built)
                placeChildren();
        },
        m_home->state().notesSidebarOpen, this);
    buildLayout(m_small);

    m_stateSubscription = m_home->addListener([this](const HomeState &state) {
        m_notesAnimation->setRun(state.notesSidebarOpen);
        if (m_menuAnimation)
            m_menuAnimation->setRun(state.sideMenuOpen);
        placeChildren();
    });

    QPointer<HomeView> self(this);
    QTimer::singleShot(0, this, [self, container = m_container] { spawn(maybeShowUserManual(self, container)); });
}

HomeView::~HomeView() = default;

int HomeView::shownSideBarWidth() const
{
    const int window = windowWidth(this);
    const qreal widest = std::max(200, window - 200);
    return qRound(std::clamp(m_sideBarWidth, 200.0, widest));
}

void HomeView::buildLayout(bool small)
{
    m_small = small;
    for (QWidget *old : {static_cast<QWidget *>(m_sideMenu), static_cast<QWidget *>(m_sideBar),
                         static_cast<QWidget *>(m_dragHandle), static_cast<QWidget *>(m_appBar), m_menuLayer.data()})
        delete old;
    delete m_menuAnimation;
    // The side bar starts afresh with each new layout; the first takes the width the reader
    // left it at.
    m_sideBarWidth = std::exchange(m_firstLayout, false) ? m_container.read(readerSettingsProvider)->sideBarWidth()
                                                         : 300;

    const int barHeight = titleBarHeight(small);
    m_body->setTitleBarHeight(barHeight);
    if (small) {
        m_appBar = new HomeViewSmallScreenAppbar(m_container, this);
        m_menuLayer = new QWidget(this);
        m_menuLayer->setObjectName(QStringLiteral("menuLayer"));
        m_menuLayer->setAutoFillBackground(true);
        auto *row = new QHBoxLayout(m_menuLayer);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        m_sideMenu = new HomeViewSideMenu(m_container, true, m_menuLayer);
        m_sideBar = new HomeViewSideBar(m_container, barHeight, m_menuLayer);
        row->addWidget(m_sideMenu);
        row->addWidget(m_sideBar, 1);
        m_menuEffect = new QGraphicsOpacityEffect(m_menuLayer);
        m_menuLayer->setGraphicsEffect(m_menuEffect);
        m_menuAnimation = new RunAnimation(
            [this](qreal t) {
                m_menuT = t;
                if (m_built)
                    placeChildren();
            },
            m_home->state().sideMenuOpen, this);
    } else {
        m_sideMenu = new HomeViewSideMenu(m_container, false, this);
        m_sideBar = new HomeViewSideBar(m_container, barHeight, this);
        m_dragHandle = new SideBarDragHandle(
            [this](int dx) {
                m_sideBarWidth += dx; // kept as dragged, shown clamped
                placeChildren();
                m_keepWidth->start(); // stored once the drag rests
            },
            this);
        m_menuT = 0;
    }
    for (QWidget *w : {static_cast<QWidget *>(m_sideMenu), static_cast<QWidget *>(m_sideBar),
                       static_cast<QWidget *>(m_dragHandle), static_cast<QWidget *>(m_appBar), m_menuLayer.data()})
        if (w)
            w->show();
    m_notes->raise();
    m_built = true;
    placeChildren();
}

void HomeView::resizeEvent(QResizeEvent *)
{
    const bool small = isSmallScreen(this);
    if (small != m_small)
        buildLayout(small);
    else
        placeChildren();
}

void HomeView::placeOverlay(QWidget *overlay, QGraphicsOpacityEffect *effect, qreal t, bool open, QRect home,
                            qreal slideFraction)
{
    const qreal slide = FadeSlideTransition::slideAt(t);
    const qreal opacity = FadeSlideTransition::opacityAt(t);
    overlay->setGeometry(home.translated(qRound(-slideFraction * home.width() * (1.0 - slide)), 0));
    effect->setOpacity(opacity);
    effect->setEnabled(opacity < 1.0); // at rest the panel paints directly
    overlay->setVisible(t > 0.0);
    // A closing panel lets the pointer through at once.
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents, !open);
}

void HomeView::placeChildren()
{
    const QRect area = rect();
    const HomeState &state = m_home->state();
    QRect notesHome;
    if (m_small) {
        const int top = m_appBar->height();
        m_appBar->setGeometry(0, 0, area.width(), top);
        const QRect below(0, top, area.width(), area.height() - top);
        m_body->setGeometry(below);
        placeOverlay(m_menuLayer, m_menuEffect, m_menuT, state.sideMenuOpen, below, 0.1);
        notesHome = below;
    } else {
        const int menuWidth = m_sideMenu->width();
        const int barWidth = shownSideBarWidth();
        m_sideMenu->setGeometry(0, 0, menuWidth, area.height());
        m_sideBar->setGeometry(menuWidth, 0, barWidth, area.height());
        m_dragHandle->setGeometry(menuWidth + barWidth, 0, SideBarDragHandle::width, area.height());
        const int left = menuWidth + barWidth + SideBarDragHandle::width;
        m_body->setGeometry(left, 0, std::max(0, area.width() - left), area.height());
        // Over the side bar, beside the page: the side menu's labels stay in view.
        notesHome = QRect(menuWidth, 0, barWidth + SideBarDragHandle::width, area.height());
    }
    placeOverlay(m_notes, m_notesEffect, m_notesT, state.notesSidebarOpen, notesHome, 0.4);
}

QCoro::Task<> HomeView::maybeShowUserManual(QPointer<HomeView> view, ProviderContainer container)
{
    // A preference file that could not be used was kept aside at the start: the reader learns
    // why the workspace came back with its defaults.
    if (const QString notice = container.read(localStorageProvider)->takeStartNotice(); view && !notice.isEmpty())
        container.read(homeControllerProvider)->showErrorSnackbar(notice);
    const auto &slots = *container.read(workspaceSlotsProvider);
    if (!view || !slots.userManual)
        co_return; // nothing to show yet: the first start is still to come for the manual
    const bool saw = co_await container.read(localStorageProvider)->getBool(LocalStorageKeys::sawTutorial, false);
    if (saw || !view)
        co_return;
    RouteStack *routeStack = RouteStack::outermostAbove(view);
    if (!routeStack) {
        logWarning(QStringLiteral("No route stack to show the user manual in"));
        co_return;
    }
    // The adaptive dialog of the root route stack (the outermost one, found above).
    auto make = slots.userManual;
    spawn(AdaptiveDialog(routeStack, view)
              .push([make, container] { return make(container); }, QStringLiteral("userManual")));
    co_await container.read(localStorageProvider)->set(LocalStorageKeys::sawTutorial, true);
}

} // namespace qly
