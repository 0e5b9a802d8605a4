// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "painter.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <cstdlib>

namespace painter {

QImage logo(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 512.0, size / 512.0);

    // Badge in the theme's primary family.
    QRadialGradient badge(QPointF(200, 180), 340);
    badge.setColorAt(0, QColor(0xf8, 0xe4, 0x67));
    badge.setColorAt(1, QColor(0xd1, 0xcb, 0xb8));
    p.setPen(QPen(QColor(0x6b, 0x5f, 0x00), 14));
    p.setBrush(badge);
    p.drawEllipse(QPointF(256, 256), 236, 236);

    // A leaf with its midrib and veins.
    QPainterPath leaf;
    leaf.moveTo(140, 380);
    leaf.cubicTo(120, 230, 220, 110, 390, 110);
    leaf.cubicTo(400, 280, 300, 390, 140, 380);
    QLinearGradient green(QPointF(140, 380), QPointF(390, 110));
    green.setColorAt(0, QColor(0x2e, 0x6b, 0x3a));
    green.setColorAt(1, QColor(0x5f, 0xa0, 0x4e));
    p.setPen(Qt::NoPen);
    p.setBrush(green);
    p.drawPath(leaf);
    p.setPen(QPen(QColor(0xe8, 0xf0, 0xd0), 10, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath rib;
    rib.moveTo(120, 400);
    rib.quadTo(250, 260, 370, 135);
    p.drawPath(rib);
    p.setPen(QPen(QColor(0xe8, 0xf0, 0xd0), 6, Qt::SolidLine, Qt::RoundCap));
    const QLineF veins[] = {{210, 300, 190, 230}, {250, 258, 240, 180}, {290, 215, 290, 150},
                            {210, 300, 280, 310}, {250, 258, 330, 255}, {290, 215, 360, 200}};
    for (const QLineF &vein : veins)
        p.drawLine(vein);
    p.end();
    return image;
}

void save(const QImage &image, const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!image.save(path)) {
        std::fprintf(stderr, "asset_painter: cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

} // namespace painter
