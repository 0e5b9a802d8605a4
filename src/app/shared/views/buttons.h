// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace qly {

// The application's filled button: the primary colour, rounded ends, 40 px high.
QPushButton *filledButton(const QString &text, QWidget *parent = nullptr);

} // namespace qly
