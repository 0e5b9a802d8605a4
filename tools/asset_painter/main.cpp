// Draws the application's pictures into the asset folder given as the only argument.

#include "painter.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: asset_painter ASSET_DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    painter::save(painter::logo(512), dir + QStringLiteral("/logo.png"));
    return 0;
}
