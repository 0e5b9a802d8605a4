// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "hotkeys_global_register.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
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
    if (event->type() == QEvent::KeyPress && m_root && watched->isWidgetType()) {
        // "/" goes to the search field unless a field (or the page's own find) takes typing.
        auto *key = static_cast<QKeyEvent *>(event);
        auto *target = static_cast<QWidget *>(watched);
        const bool typing = qobject_cast<QLineEdit *>(target) || qobject_cast<QPlainTextEdit *>(target) ||
                            (qobject_cast<QTextEdit *>(target) && !static_cast<QTextEdit *>(target)->isReadOnly()) ||
                            qobject_cast<QAbstractSpinBox *>(target);
        if (key->key() == Qt::Key_Slash && !(key->modifiers() & ~Qt::KeypadModifier) && !typing &&
            (target == m_root || m_root->isAncestorOf(target))) {
            invoke(typeid(FocusSearchIntent));
            return true;
        }
        return false;
    }
    // A quick second press comes as a double click (on some platforms after a press of its own,
    // with the same time stamp: that one counts once).
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (!press || !watched->isWidgetType() || !m_root)
        return false;
    auto *target = static_cast<QWidget *>(watched);
    if (target != m_root && !m_root->isAncestorOf(target))
        return false;
    // Exactly the back or the forward button; any other press goes on to the views.
    auto *mouse = static_cast<QMouseEvent *>(event);
    const Qt::MouseButtons buttons = mouse->buttons();
    if (buttons != Qt::BackButton && buttons != Qt::ForwardButton)
        return false;
    const bool again = event->type() == QEvent::MouseButtonDblClick && mouse->timestamp() == m_lastPress.first &&
                       mouse->button() == m_lastPress.second;
    m_lastPress = {mouse->timestamp(), mouse->button()};
    if (!again)
        invoke(buttons == Qt::BackButton ? std::type_index(typeid(BackTopicTabIntent))
                                         : std::type_index(typeid(ForwardTopicTabIntent)));
    return true;
}

} // namespace qly
