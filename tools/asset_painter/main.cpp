// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

// Draws the application's pictures.
//
// usage: asset_painter ASSET_DIR          the pictures of the asset folder
//        asset_painter --bullets SOURCE   the bullet pictures as a C++ source file
//        asset_painter --icons DIR        the program's icon in the desktop's sizes

#include "painter.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("--bullets")) {
        painter::writeBulletSource(args[1]);
        return 0;
    }
    if (args.size() == 2 && args[0] == QLatin1String("--icons")) {
        // The desktop's icon theme folders: hicolor/<n>x<n>/apps/app.quillory.Quillory.png.
        for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
            const QString folder = QStringLiteral("%1/hicolor/%2x%2/apps").arg(args[1]).arg(size);
            painter::save(painter::logo(size), folder + QStringLiteral("/app.quillory.Quillory.png"));
        }
        return 0;
    }
    if (args.size() != 1) {
        std::fprintf(stderr,
                     "usage: asset_painter ASSET_DIR | asset_painter --bullets SOURCE | asset_painter --icons DIR\n");
        return 2;
    }
    const QString dir = args[0];
    painter::save(painter::logo(512), dir + QStringLiteral("/logo.png"));
    painter::paintNavigator(dir);
    painter::paintManualAndContent(dir);
    return 0;
}
