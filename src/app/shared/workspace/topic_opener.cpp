// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "topic_opener.h"
#include "double_click_watch.h"
#include "workspace.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

namespace qly {

TopicOpener::TopicOpener(QAbstractItemView *view, ProviderContainer container,
                         std::function<std::optional<qint64>(const QModelIndex &)> topicAt,
                         std::function<bool(const QModelIndex &, QPoint)> ignorePress)
    : QObject(view), m_view(view), m_container(std::move(container)), m_topicAt(std::move(topicAt)),
      m_ignorePress(std::move(ignorePress)), m_doubleClick(m_container.read(doubleClickWatchProvider)),
      m_longPressTimer(new QTimer(this))
{
    m_longPressTimer->setSingleShot(true);
    m_longPressTimer->setInterval(longPressMs);
    connect(m_longPressTimer, &QTimer::timeout, this, [this] {
        if (!m_pressed.isValid())
            return;
        m_longPressed = true;
        open(m_pressed, true);
    });
    view->viewport()->installEventFilter(this);
}

bool TopicOpener::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const QPoint at = mouse->position().toPoint();
        const QModelIndex index = m_view->indexAt(at);
        m_pressed = QPersistentModelIndex();
        m_longPressed = false;
        if (!index.isValid() || (m_ignorePress && m_ignorePress(index, at)) || !m_topicAt(index))
            return false;
        m_pressed = index;
        m_pressPoint = at;
        m_pressGlobal = mouse->globalPosition();
        m_longPressTimer->start();
        return false;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_pressed.isValid() &&
            (mouse->position().toPoint() - m_pressPoint).manhattanLength() > QApplication::startDragDistance()) {
            m_longPressTimer->stop(); // a drag or a scroll, not a press
            m_pressed = QPersistentModelIndex();
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        m_longPressTimer->stop();
        const QPersistentModelIndex pressed = std::exchange(m_pressed, QPersistentModelIndex());
        if (!pressed.isValid() || m_longPressed)
            return false;
        const std::optional<qint64> topic = m_topicAt(pressed);
        if (!topic)
            return false;
        std::shared_ptr<Workspace> opener = m_container.read(workspaceProvider);
        opener->openTopic(*topic, false);
        std::weak_ptr<Workspace> workspace = opener;
        m_doubleClick->watch(m_pressGlobal, [workspace, id = *topic] {
            if (auto alive = workspace.lock())
                alive->openTopicOnNewTabInstead(id);
        });
        return false;
    }
    default:
        return false;
    }
}

void TopicOpener::open(const QModelIndex &index, bool newTab)
{
    const std::optional<qint64> topic = m_topicAt(index);
    if (!topic)
        return;
    m_container.read(workspaceProvider)->openTopic(*topic, newTab);
}

} // namespace qly
