#include "hotkeys_global_register.h"

#include <QApplication>
#include <QMouseEvent>
#include <QShortcut>

namespace qly {

HotkeysGlobalRegister::HotkeysGlobalRegister(KeyActions actions, QWidget *root)
    : QObject(root), m_actions(std::move(actions)), m_root(root)
{
    for (const auto &[combination, intent] : globalShortcuts()) {
        auto *shortcut = new QShortcut(QKeySequence(combination), root);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, intent = intent] { invoke(intent); });
    }
    qApp->installEventFilter(this);
}

HotkeysGlobalRegister::~HotkeysGlobalRegister()
{
    qApp->removeEventFilter(this);
}

void HotkeysGlobalRegister::invoke(std::type_index intent) const
{
    if (auto it = m_actions.find(intent); it != m_actions.end())
        it->second->invoke();
}

bool HotkeysGlobalRegister::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType() || !m_root)
        return false;
    auto *target = static_cast<QWidget *>(watched);
    if (target != m_root && !m_root->isAncestorOf(target))
        return false;
    // Exactly the back or the forward button; any other press goes on to the views.
    const Qt::MouseButtons buttons = static_cast<QMouseEvent *>(event)->buttons();
    if (buttons == Qt::BackButton) {
        invoke(typeid(BackTopicTabIntent));
        return true;
    }
    if (buttons == Qt::ForwardButton) {
        invoke(typeid(ForwardTopicTabIntent));
        return true;
    }
    return false;
}

} // namespace qly
