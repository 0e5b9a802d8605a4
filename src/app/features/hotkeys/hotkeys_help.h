// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QWidget>

namespace qly {

// One entry per intent: a bullet, the intent's label and the key caps of its bindings (the Meta
// binding first, then the desktop's own where it differs).
class HotKeysHelp final : public QWidget {
    Q_OBJECT
public:
    explicit HotKeysHelp(QWidget *parent = nullptr);
    // The entries as text: "Close tab: CMD+W, CTRL+W".
    QStringList entries() const { return m_entries; }

private:
    QStringList m_entries;
};

} // namespace qly
