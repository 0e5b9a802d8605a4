// Draws the application's pictures.
//
// usage: asset_painter ASSET_DIR          the pictures of the asset folder
//        asset_painter --bullets SOURCE   the bullet pictures as a C++ source file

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
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: asset_painter ASSET_DIR | asset_painter --bullets SOURCE\n");
        return 2;
    }
    const QString dir = args[0];
    painter::save(painter::logo(512), dir + QStringLiteral("/logo.png"));
    painter::paintNavigator(dir);
    painter::paintManualAndContent(dir);
    return 0;
}
