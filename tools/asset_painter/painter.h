#pragma once

#include <QImage>
#include <QString>

namespace painter {

// Draws the application's logo: a leaf in a round badge, on a transparent square.
QImage logo(int size);

// Saves the image, creating folders; exits the tool with a message on failure.
void save(const QImage &image, const QString &path);

} // namespace painter
