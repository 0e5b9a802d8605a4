// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QImage>
#include <QString>

namespace painter {

// Draws the application's logo: a leaf in a round badge, on a transparent square.
QImage logo(int size);

// The ten navigator pictures under navigator_images/.
void paintNavigator(const QString &assetDir);
// The user manual's pictures and the small pictures the content refers to.
void paintManualAndContent(const QString &assetDir);
// A C++ source file holding the four bullet pictures as base64 PNG text.
void writeBulletSource(const QString &path);

// Saves the image, creating folders; exits the tool with a message on failure.
void save(const QImage &image, const QString &path);

} // namespace painter
