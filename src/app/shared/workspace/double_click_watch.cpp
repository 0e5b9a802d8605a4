// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "double_click_watch.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace qly {

const Provider<DoubleClickWatch> doubleClickWatchProvider{QStringLiteral("doubleClickWatchProvider"),
                                                          [](Ref &) { return std::make_shared<DoubleClickWatch>(); }};

DoubleClickWatch::DoubleClickWatch() : m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // A second click taken whose release has not come yet gets one more interval for it.
        if (m_taken && !std::exchange(m_extended, true))
            m_timer->start(QApplication::doubleClickInterval());
        else
            stop();
    });
}

DoubleClickWatch::~DoubleClickWatch()
{
    if (m_watching && qApp)
        qApp->removeEventFilter(this);
}

void DoubleClickWatch::watch(QPointF globalPress, std::function<void()> onDoubleClick)
{
    if (!m_watching && qApp)
        qApp->installEventFilter(this);
    m_watching = true;
    m_taken = false;
    m_extended = false;
    m_press = globalPress;
    m_onDoubleClick = std::move(onDoubleClick);
    m_timer->start(QApplication::doubleClickInterval());
}

void DoubleClickWatch::stop()
{
    m_timer->stop();
    if (m_watching && qApp)
        qApp->removeEventFilter(this);
    m_watching = false;
    m_taken = false;
    m_onDoubleClick = nullptr;
}

bool DoubleClickWatch::near(QPointF global) const
{
    // The platform's own measure of "the same place" for a double click.
    const qreal distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
    return std::abs(global.x() - m_press.x()) <= distance && std::abs(global.y() - m_press.y()) <= distance;
}

bool DoubleClickWatch::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseMove)
        return false;
    if (!m_watching || !(watched->isWidgetType() || watched->isWindowType()))
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (m_taken) {
        // The rest of the second click: its double-click event, moves with the button down, its
        // release (which ends the watch). A new press is a new click.
        if (type == QEvent::MouseButtonPress) {
            stop();
            return false;
        }
        if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
            stop();
            return true;
        }
        return type == QEvent::MouseButtonDblClick || mouse->buttons().testFlag(Qt::LeftButton);
    }
    if (type == QEvent::MouseMove || type == QEvent::MouseButtonRelease)
        return false;
    if (mouse->button() != Qt::LeftButton || !near(mouse->globalPosition())) {
        if (type == QEvent::MouseButtonPress)
            stop(); // another click: the first one was a single click
        return false;
    }
    // A press near the first within the interval (the watch's time), or the platform's own
    // double-click event.
    m_taken = true;
    QTimer::singleShot(0, this, [answer = std::exchange(m_onDoubleClick, nullptr)] {
        if (answer)
            answer();
    });
    return true;
}

} // namespace qly
