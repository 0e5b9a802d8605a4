// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "constants.h"

namespace qly {

QColor tintColor(const QColor &color, double opacity, const QColor &tint)
{
    const double a = std::clamp(opacity, 0.0, 1.0);
    auto mix = [a](int base, int over) { return static_cast<int>(std::lround(over * a + base * (1.0 - a))); };
    return QColor(mix(color.red(), tint.red()), mix(color.green(), tint.green()), mix(color.blue(), tint.blue()),
                  color.alpha());
}

QColor surfaceTintColor(const ColorScheme &scheme)
{
    return tintColor(scheme.surface, 0.5, scheme.surfaceTint.isValid() ? scheme.surfaceTint : scheme.primary);
}

} // namespace qly
