// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "breakpoints.h"

#include <QWidget>

namespace qly {

const QList<Breakpoint> &appBreakpoints()
{
    static const QList<Breakpoint> breakpoints{
        {QStringLiteral("MOBILE"), 0, 500},
        {QStringLiteral("TABLET"), 501, 900},
        {QStringLiteral("DESKTOP"), 901, 1200},
        {QStringLiteral("4K"), 1921, std::nullopt},
    };
    return breakpoints;
}

std::optional<QString> breakpointFor(int width)
{
    for (const Breakpoint &b : appBreakpoints()) {
        if (width >= b.from && (!b.to || width <= *b.to))
            return b.name;
    }
    return std::nullopt;
}

bool isSmallScreen(int width)
{
    return width < 600;
}

bool isMediumScreen(int width)
{
    return width >= 600 && width < 900;
}

bool isLargeScreen(int width)
{
    return width >= 900;
}

int windowWidth(const QWidget *widget)
{
    return widget ? widget->window()->width() : 0;
}

} // namespace qly
