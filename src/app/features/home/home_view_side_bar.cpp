// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "home_view_side_bar.h"
#include "home_controller.h"
#include "workspace_slots.h"
#include "app/shared/views/layout_views.h"
#include "app/utils/event_bus.h"
#include "app/utils/theme.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace qly {

HomeViewSideBar::HomeViewSideBar(ProviderContainer container, int titleBarHeight, QWidget *parent)
    : QWidget(parent), m_container(std::move(container)), m_home(m_container.read(homeControllerProvider)),
      m_titleBarHeight(titleBarHeight), m_switcher(new SharedAxisSwitcher(this))
{
    setObjectName(QStringLiteral("sideBar"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_switcher);
    m_stateSubscription = m_home->addListener([this](const HomeState &state) { showEntry(state.navigationRailIndex); });
    // An entry chosen (from the side menu, a shortcut or a search started elsewhere) takes the
    // keyboard where its panel wants it: Search and Index into their fields.
    m_railSubscription = m_container.read(eventBusProvider)->on<NavigationRailTappedEvent>([this](const auto &) {
        QTimer::singleShot(0, this, [this] {
            QWidget *shown = panel();
            if (shown && shown->focusProxy() && isVisible())
                shown->setFocus(Qt::OtherFocusReason);
        });
    });
}

void HomeViewSideBar::showEntry(qint64 index)
{
    if (index == m_shown)
        return;
    m_shown = index;
    auto *entry = new QWidget;
    auto *column = new QVBoxLayout(entry);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const SidePanel *shown = sidePanelAt(index);
    auto *title = new QLabel(shown ? QString::fromLatin1(shown->title) : QString());
    title->setObjectName(QStringLiteral("sideBarTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setFixedHeight(m_titleBarHeight);
    title->setFont(AppTheme::pixelFont(16, QFont::Medium));
    column->addWidget(title);
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::scheme().outlineVariant.name()));
    column->addWidget(line);
    const auto &slots = *m_container.read(workspaceSlotsProvider);
    const auto found = shown ? slots.panels.find(shown->id) : slots.panels.end();
    const WorkspaceSlots::Factory factory = found != slots.panels.end() ? found->second : WorkspaceSlots::Factory();
    QWidget *panel = factory ? factory(m_container) : new QWidget;
    panel->setObjectName(panel->objectName().isEmpty() ? QStringLiteral("sideBarPanel") : panel->objectName());
    panel->setProperty("sideBarPanel", true);
    column->addWidget(panel, 1);
    panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_switcher->setChild(entry);
}

QString HomeViewSideBar::title() const
{
    auto *child = m_switcher->child();
    auto *label = child ? child->findChild<QLabel *>(QStringLiteral("sideBarTitle")) : nullptr;
    return label ? label->text() : QString();
}

QWidget *HomeViewSideBar::panel() const
{
    QWidget *child = m_switcher->child();
    if (!child)
        return nullptr;
    for (QWidget *w : child->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (w->property("sideBarPanel").toBool())
            return w;
    return nullptr;
}

void HomeViewSideBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::scheme().surface);
}

SideBarDragHandle::SideBarDragHandle(std::function<void(int)> onDrag, QWidget *parent)
    : QWidget(parent), m_onDrag(std::move(onDrag))
{
    setObjectName(QStringLiteral("sideBarDragHandle"));
    setCursor(Qt::SizeHorCursor);
    setFixedWidth(width);
}

void SideBarDragHandle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::scheme().surface);
    painter.setPen(AppTheme::scheme().outlineVariant);
    painter.drawLine(width / 2, 0, width / 2, height());
}

void SideBarDragHandle::mousePressEvent(QMouseEvent *event)
{
    m_lastX = qRound(event->globalPosition().x());
}

void SideBarDragHandle::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const int x = qRound(event->globalPosition().x());
    const int dx = x - m_lastX;
    m_lastX = x;
    if (dx != 0 && m_onDrag)
        m_onDrag(dx);
}

} // namespace qly
