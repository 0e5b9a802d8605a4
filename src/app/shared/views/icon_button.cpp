// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "icon_button.h"

#include <QToolButton>

namespace qly {

QFont iconFont(int pixelSize)
{
    QFont font(QStringLiteral("Material Icons"));
    font.setPixelSize(pixelSize);
    return font;
}

QToolButton *iconButton(const QString &ligature, const QString &tooltip, int pixelSize, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setFont(iconFont(pixelSize));
    button->setText(ligature);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAccessibleDescription(tooltip); // callers with more to say set their own
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace qly
