// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace qly {

// Named ranges of the window width. Widths from 1201 to 1920 belong to no range.
struct Breakpoint {
    QString name;
    int from;
    std::optional<int> to; // inclusive; none for no upper bound
};

const QList<Breakpoint> &appBreakpoints();
// The name of the breakpoint the width lies in, if any ("MOBILE", "TABLET", "DESKTOP", "4K").
std::optional<QString> breakpointFor(int width);

// Width tests of the window that holds the widget (or of the given width).
bool isSmallScreen(int width);  // width < 600
bool isMediumScreen(int width); // 600 <= width < 900
bool isLargeScreen(int width);  // width >= 900
int windowWidth(const QWidget *widget);
inline bool isSmallScreen(const QWidget *widget)
{
    return isSmallScreen(windowWidth(widget));
}
inline bool isMediumScreen(const QWidget *widget)
{
    return isMediumScreen(windowWidth(widget));
}
inline bool isLargeScreen(const QWidget *widget)
{
    return isLargeScreen(windowWidth(widget));
}

} // namespace qly
