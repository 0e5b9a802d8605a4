// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "providers/provider.h"

#include <QWidget>

class QPushButton;

namespace qly {

// The "Updates" panel: the button that downloads and applies the waiting updates.
class UpdatesView final : public QWidget {
    Q_OBJECT
public:
    explicit UpdatesView(ProviderContainer container, QWidget *parent = nullptr);
    QPushButton *button() const { return m_button; }

private:
    QPushButton *m_button;
};

} // namespace qly
