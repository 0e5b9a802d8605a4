// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QWidget>

namespace qly {

// A spinning progress indicator centred in a 32 px margin.
class AppLoadingIndicator final : public QWidget {
    Q_OBJECT
public:
    explicit AppLoadingIndicator(QWidget *parent = nullptr);
};

} // namespace qly
