// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QList>
#include <QMap>
#include <QMarginsF>
#include <QString>

namespace qly {

using CssDeclarations = QList<std::pair<QString, QString>>; // property, value, in order

// The content's style table: a class attribute (compared whole) to its declarations.
// "#424242" stands for the theme's surface tint and "on-surface" for its on-surface colour.
const QMap<QString, CssDeclarations> &htmlStyles();

// The margins (left, top, right, bottom) of a style entry's margin-* properties, in pixels;
// anything missing or unreadable counts as 0. The margin shorthand is not read.
QMarginsF getMarginFromCss(const QString &key);

} // namespace qly
