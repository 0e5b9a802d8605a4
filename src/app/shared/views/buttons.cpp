// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "buttons.h"
#include "app/utils/constants.h"
#include "app/utils/theme.h"

#include <QPushButton>

namespace qly {

QPushButton *filledButton(const QString &text, QWidget *parent)
{
    const ColorScheme &scheme = AppTheme::scheme();
    auto *button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(40);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 20px;"
                                         " padding: 0 24px; font-weight: 500; }"
                                         "QPushButton:hover { background: %3; }"
                                         "QPushButton:pressed { background: %4; }"
                                         "QPushButton:disabled { background: %5; color: %6; }")
                              .arg(scheme.primary.name(), scheme.onPrimary.name(),
                                   tintColor(scheme.primary, 0.08, scheme.onPrimary).name(),
                                   tintColor(scheme.primary, 0.12, scheme.onPrimary).name(),
                                   AppTheme::tintAlpha(scheme.onSurface, 0.12).name(QColor::HexArgb),
                                   AppTheme::tintAlpha(scheme.onSurface, 0.38).name(QColor::HexArgb)));
    return button;
}

} // namespace qly
