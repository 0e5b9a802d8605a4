// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "hotkeys_actions_intents.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace qly {

// Binds the workspace's keys and the mouse's back and forward buttons for a window's root. The
// keys are window shortcuts, so a focused control that uses a combination itself takes it first.
class HotkeysGlobalRegister final : public QObject {
    Q_OBJECT
public:
    HotkeysGlobalRegister(KeyActions actions, QWidget *root);
    ~HotkeysGlobalRegister() override;
    void invoke(std::type_index intent) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    KeyActions m_actions;
    QPointer<QWidget> m_root;
    std::pair<quint64, Qt::MouseButton> m_lastPress{0, Qt::NoButton}; // time stamp and button
};

} // namespace qly
