#include "topic_opener.h"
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
      m_ignorePress(std::move(ignorePress)), m_tapTimer(new QTimer(this)), m_longPressTimer(new QTimer(this))
{
    m_tapTimer->setSingleShot(true);
    m_tapTimer->setInterval(QApplication::doubleClickInterval());
    connect(m_tapTimer, &QTimer::timeout, this, [this] {
        if (m_pendingTap.isValid())
            open(m_pendingTap, false);
        m_pendingTap = QPersistentModelIndex();
    });
    m_longPressTimer->setSingleShot(true);
    m_longPressTimer->setInterval(longPressMs);
    connect(m_longPressTimer, &QTimer::timeout, this, [this] {
        if (!m_pressed.isValid())
            return;
        m_longPressed = true;
        m_tapTimer->stop();
        m_pendingTap = QPersistentModelIndex();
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
        if (m_tapTimer->isActive() && m_pendingTap == pressed) {
            m_tapTimer->stop();
            m_pendingTap = QPersistentModelIndex();
            open(pressed, true); // the second tap of a double tap
        } else {
            if (m_tapTimer->isActive() && m_pendingTap.isValid())
                open(m_pendingTap, false); // a tap on another row ends the wait for the first
            m_pendingTap = pressed;
            m_tapTimer->start();
        }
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
