// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "theme.h"

#include <QColor>

#include <array>

namespace qly {

// The tint colour at the given opacity, blended over `color`.
QColor tintColor(const QColor &color, double opacity, const QColor &tint);

// The surface tinted at half strength with the scheme's surface tint (or its primary).
QColor surfaceTintColor(const ColorScheme &scheme);

// The green of success snackbars.
inline const QColor successGreen{0x4C, 0xAF, 0x50};

// The topic "About this encyclopedia": the content builder writes it at this fixed id, so that the
// user manual can link to it.
inline constexpr qint64 aboutTopicId = 7000;

// The height of the workspace's tab bar and of the side bar's title.
inline int titleBarHeight(bool smallScreen)
{
    return smallScreen ? 55 : 45;
}

} // namespace qly
