#pragma once

#include "theme.h"

#include <QColor>

namespace qly {

// The tint colour at the given opacity, blended over `color`.
QColor tintColor(const QColor &color, double opacity, const QColor &tint);

// The surface tinted at half strength with the scheme's surface tint (or its primary).
QColor surfaceTintColor(const ColorScheme &scheme);

// The green of success snackbars.
inline const QColor successGreen{0x4C, 0xAF, 0x50};

} // namespace qly
