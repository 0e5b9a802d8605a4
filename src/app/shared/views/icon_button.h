// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QFont>
#include <QString>

class QToolButton;
class QWidget;

namespace qly {

// The Material Icons typeface at a pixel size; glyphs are written as their ligature names.
QFont iconFont(int pixelSize);

// A flat button showing one glyph, with the tooltip also as its accessible name and description.
QToolButton *iconButton(const QString &ligature, const QString &tooltip, int pixelSize, QWidget *parent = nullptr);

} // namespace qly
