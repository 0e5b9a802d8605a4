// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "home_view_side_menu.h"
#include "home_controller.h"
#include "workspace_slots.h"
#include "app/shared/views/icon_button.h"
#include "app/utils/constants.h"
#include "app/utils/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qly {

namespace {
constexpr int labelPixelSize = 12;
QFont labelFont(bool selected)
{
    return AppTheme::pixelFont(labelPixelSize, selected ? QFont::DemiBold : QFont::Medium);
}
} // namespace

// ------------------------------------------------------------------ RailDestination

RailDestination::RailDestination(const QString &icon, const QString &label, bool small, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_label(label), m_small(small)
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    setToolTip(label);
    setFocusPolicy(Qt::TabFocus);
}

void RailDestination::setSelected(bool selected)
{
    if (selected != m_selected) {
        m_selected = selected;
        update();
    }
}

void RailDestination::setBadge(std::optional<int> count)
{
    if (count != m_badge) {
        m_badge = count;
        update();
    }
}

QSize RailDestination::sizeHint() const
{
    const int labelWidth = QFontMetrics(labelFont(true)).horizontalAdvance(m_label);
    return {labelWidth + (m_small ? 6 : 16), m_small ? 52 : 60};
}

void RailDestination::paintEvent(QPaintEvent *)
{
    const ColorScheme &scheme = AppTheme::scheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int iconSize = m_small ? 20 : 24;
    const QSize pill(m_small ? 40 : 56, m_small ? 26 : 32);
    const QRect pillRect(QPoint((width() - pill.width()) / 2, 4), pill);
    if (m_selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(scheme.secondaryContainer);
        painter.drawRoundedRect(pillRect, pill.height() / 2.0, pill.height() / 2.0);
    } else if (underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::tintAlpha(scheme.onSurface, 0.08));
        painter.drawRoundedRect(pillRect, pill.height() / 2.0, pill.height() / 2.0);
    }
    painter.setFont(iconFont(iconSize));
    painter.setPen(m_selected ? scheme.onSecondaryContainer : scheme.onSurfaceVariant);
    painter.drawText(pillRect, Qt::AlignCenter, m_icon);

    const QFont font = labelFont(m_selected);
    painter.setFont(font);
    painter.setPen(m_selected ? scheme.onSurface : scheme.onSurfaceVariant);
    const QFontMetrics metrics(font);
    const QRect labelRect(0, pillRect.bottom() + 3, width(), metrics.height());
    painter.drawText(labelRect, Qt::AlignHCenter | Qt::AlignTop, metrics.elidedText(m_label, Qt::ElideRight, width()));

    if (badgeShown()) {
        // The count sits on the label's top-right corner.
        QFont small = AppTheme::font();
        small.setPixelSize(10);
        small.setWeight(QFont::DemiBold);
        const QString text = QString::number(*m_badge);
        const QFontMetrics badgeMetrics(small);
        const int h = badgeMetrics.height();
        const int w = std::max(h, badgeMetrics.horizontalAdvance(text) + 8);
        const int labelRight = (width() + metrics.horizontalAdvance(m_label)) / 2;
        const QRect badge(std::min(labelRight - 2, width() - w), labelRect.top() - h / 2, w, h);
        painter.setPen(Qt::NoPen);
        painter.setBrush(scheme.error);
        painter.drawRoundedRect(badge, h / 2.0, h / 2.0);
        painter.setFont(small);
        painter.setPen(scheme.onPrimary);
        painter.drawText(badge, Qt::AlignCenter, text);
    }
    if (hasFocus()) {
        painter.setPen(QPen(scheme.primary, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(rect().adjusted(2, 2, -2, -2), 8, 8);
    }
}

// ------------------------------------------------------------------ HomeViewSideMenu

HomeViewSideMenu::HomeViewSideMenu(ProviderContainer container, bool small, QWidget *parent)
    : QWidget(parent), m_home(container.read(homeControllerProvider)), m_small(small)
{
    setObjectName(QStringLiteral("sideMenu"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *column = new QWidget;
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(2, 8, 2, 8);
    columnLayout->setSpacing(m_small ? 2 : 6);
    int width = minimumRailWidth();
    for (std::size_t i = 0; i < sidePanels.size(); ++i) {
        auto *destination = new RailDestination(QString::fromLatin1(sidePanels[i].icon),
                                                QString::fromLatin1(sidePanels[i].label), m_small, column);
        connect(destination, &QAbstractButton::clicked, this,
                [this, i] { m_home->onDestinationSelected(static_cast<qint64>(i)); });
        columnLayout->addWidget(destination);
        m_destinations << destination;
        width = std::max(width, destination->sizeHint().width() + 4);
    }
    columnLayout->addStretch(1);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sideMenuScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(
        QStringLiteral("#sideMenuScroll, #sideMenuScroll > QWidget > QWidget { background: transparent; }"));
    scroll->setWidget(column);
    layout->addWidget(scroll, 1);

    const auto &slots = *container.read(workspaceSlotsProvider);
    if (slots.versionLabel) {
        QWidget *version = slots.versionLabel(container);
        version->setParent(this);
        layout->addWidget(version, 0, Qt::AlignHCenter);
        layout->addSpacing(8);
    }
    setFixedWidth(width);

    m_stateSubscription = m_home->addListener([this](const HomeState &state) {
        for (qsizetype i = 0; i < m_destinations.size(); ++i)
            m_destinations.at(i)->setSelected(i == state.navigationRailIndex);
    });
    if (slots.updatesCount) {
        for (std::size_t i = 0; i < sidePanels.size(); ++i) {
            if (!sidePanels[i].highlight)
                continue;
            RailDestination *highlighted = m_destinations.at(static_cast<qsizetype>(i));
            m_countSubscription = slots.updatesCount(
                container, [highlighted](std::optional<int> count) { highlighted->setBadge(count); });
        }
    }
}

void HomeViewSideMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::scheme().surface);
}

} // namespace qly
