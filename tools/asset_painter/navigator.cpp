// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

// The navigator's pictures: a schematic figure of each body system with its regions labelled.

#include "painter.h"
#include "app/features/navigator/navigator_data.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace painter {

namespace {

using qly::navigator_data::Picture;
using qly::navigator_data::Region;

const QColor ink(0x4a, 0x43, 0x2d);
const QColor paper(0xfb, 0xf8, 0xef);
const QColor skin(0xf1, 0xd9, 0xc0);

QPolygonF polygonOf(const Region &region)
{
    QPolygonF polygon;
    for (int i = 0; i < 8; i += 2)
        polygon << QPointF(region.corners[i], region.corners[i + 1]);
    return polygon;
}

// The part of the picture the labels leave free, where the figure goes.
QRectF figureArea(const Picture &picture)
{
    const double w = picture.width, h = picture.height;
    if (picture.imageId == 0)
        return QRectF(w * 0.3, h * 0.35, w * 0.4, h * 0.58); // below the central label
    // Labels stand at the sides: the figure takes the middle of what is left between them.
    double left = 0, right = w;
    for (const Region &region : picture.regions) {
        const QRectF box = polygonOf(region).boundingRect();
        if (box.center().x() < w / 2)
            left = std::max(left, std::min(box.right(), w * 0.42));
        else
            right = std::min(right, std::max(box.left(), w * 0.58));
    }
    if (right - left < w * 0.3) {
        left = w * 0.3;
        right = w * 0.7;
    }
    return QRectF(left + 6, h * 0.04, right - left - 12, h * 0.92);
}

// A standing figure in the box: returns key points used by the system drawings.
struct Figure {
    QRectF box;
    QPointF head;
    double headRadius;
    QRectF torso;
    QPointF neck, pelvis;
    double unit;
};

Figure drawFigure(QPainter &p, QRectF area, bool armsOut)
{
    // Keep human proportions: about 1 wide to 3.4 high (arms out: a square).
    const double ratio = armsOut ? 1.0 : 1 / 3.4;
    QRectF box = area;
    if (box.width() / box.height() > ratio)
        box.setWidth(box.height() * ratio);
    else
        box.setHeight(box.width() / ratio);
    box.moveCenter(area.center());
    Figure f;
    f.box = box;
    const double H = box.height();
    const double cx = box.center().x();
    f.unit = H / 8.0; // a head's height
    f.headRadius = f.unit * 0.45;
    f.head = QPointF(cx, box.top() + f.unit * 0.5);
    f.neck = QPointF(cx, box.top() + f.unit * 1.05);
    f.torso = QRectF(cx - f.unit * 0.95, box.top() + f.unit * 1.2, f.unit * 1.9, f.unit * 2.9);
    f.pelvis = QPointF(cx, f.torso.bottom());

    p.setPen(QPen(ink, std::max(1.5, f.unit * 0.04)));
    p.setBrush(skin);
    const double limb = f.unit * 0.42;
    QPen limbPen(skin.darker(108), limb, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.save();
    p.setPen(limbPen);
    // Legs.
    p.drawLine(QPointF(cx - f.unit * 0.45, f.torso.bottom() - f.unit * 0.2),
               QPointF(cx - f.unit * 0.6, box.bottom() - f.unit * 0.2));
    p.drawLine(QPointF(cx + f.unit * 0.45, f.torso.bottom() - f.unit * 0.2),
               QPointF(cx + f.unit * 0.6, box.bottom() - f.unit * 0.2));
    // Arms.
    if (armsOut) {
        p.drawLine(QPointF(cx - f.unit * 0.8, f.torso.top() + f.unit * 0.4),
                   QPointF(box.left() + f.unit * 0.3, f.torso.top() + f.unit * 0.3));
        p.drawLine(QPointF(cx + f.unit * 0.8, f.torso.top() + f.unit * 0.4),
                   QPointF(box.right() - f.unit * 0.3, f.torso.top() + f.unit * 0.3));
    } else {
        p.drawLine(QPointF(cx - f.unit * 0.95, f.torso.top() + f.unit * 0.35),
                   QPointF(cx - f.unit * 1.35, f.torso.bottom() + f.unit * 0.6));
        p.drawLine(QPointF(cx + f.unit * 0.95, f.torso.top() + f.unit * 0.35),
                   QPointF(cx + f.unit * 1.35, f.torso.bottom() + f.unit * 0.6));
    }
    p.restore();
    // Torso, neck, head.
    QPainterPath torso;
    torso.addRoundedRect(f.torso, f.unit * 0.45, f.unit * 0.45);
    p.drawPath(torso);
    p.drawRect(QRectF(cx - f.unit * 0.2, f.neck.y() - f.unit * 0.15, f.unit * 0.4, f.unit * 0.35));
    p.drawEllipse(f.head, f.headRadius, f.headRadius * 1.15);
    return f;
}

void drawSystem(QPainter &p, const Figure &f, int imageId)
{
    const double u = f.unit;
    const double cx = f.box.center().x();
    const QRectF t = f.torso;
    auto pen = [&](QColor c, double width) { p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)); };
    p.setBrush(Qt::NoBrush);
    switch (imageId) {
    case 1: { // skeletal
        pen(QColor(0xfa, 0xf6, 0xea), u * 0.12);
        p.drawLine(QPointF(cx, f.neck.y()), QPointF(cx, t.bottom() - u * 0.3));
        for (int i = 0; i < 6; ++i) {
            const double y = t.top() + u * (0.35 + i * 0.28);
            p.drawArc(QRectF(cx - u * 0.75, y - u * 0.1, u * 1.5, u * 0.5), 20 * 16, 140 * 16);
        }
        p.drawEllipse(QRectF(cx - u * 0.7, t.bottom() - u * 0.6, u * 1.4, u * 0.55));
        pen(ink, u * 0.04);
        p.setBrush(QColor(0xfa, 0xf6, 0xea));
        p.drawEllipse(f.head, f.headRadius * 0.85, f.headRadius);
        break;
    }
    case 2: { // muscular
        pen(QColor(0xb5, 0x4a, 0x3c), u * 0.05);
        p.setBrush(QColor(0xd9, 0x77, 0x66, 180));
        p.drawEllipse(QRectF(cx - u * 0.85, t.top() + u * 0.2, u * 0.8, u * 0.7));
        p.drawEllipse(QRectF(cx + u * 0.05, t.top() + u * 0.2, u * 0.8, u * 0.7));
        for (int i = 0; i < 3; ++i)
            for (int side = -1; side <= 1; side += 2)
                p.drawRoundedRect(QRectF(cx + side * u * 0.05 - (side < 0 ? u * 0.45 : 0),
                                         t.top() + u * (1.1 + i * 0.45), u * 0.45, u * 0.38),
                                  4, 4);
        break;
    }
    case 3: { // respiratory
        pen(QColor(0x7a, 0x8c, 0xa8), u * 0.12);
        p.drawLine(QPointF(cx, f.neck.y() - u * 0.1), QPointF(cx, t.top() + u * 0.5));
        p.setBrush(QColor(0xe9, 0xa3, 0xa8, 200));
        pen(QColor(0x9b, 0x4d, 0x58), u * 0.04);
        p.drawEllipse(QRectF(cx - u * 0.85, t.top() + u * 0.35, u * 0.75, u * 1.4));
        p.drawEllipse(QRectF(cx + u * 0.1, t.top() + u * 0.35, u * 0.75, u * 1.4));
        break;
    }
    case 4: { // cardiovascular
        pen(QColor(0xc0, 0x2b, 0x2b), u * 0.08);
        p.drawLine(QPointF(cx + u * 0.1, t.top() + u * 0.4), QPointF(cx + u * 0.1, t.bottom()));
        pen(QColor(0x2b, 0x5b, 0xc0), u * 0.08);
        p.drawLine(QPointF(cx - u * 0.15, t.top() + u * 0.2), QPointF(cx - u * 0.15, t.bottom()));
        p.setBrush(QColor(0xc6, 0x3a, 0x3a));
        pen(QColor(0x80, 0x1c, 0x1c), u * 0.04);
        QPainterPath heart;
        const QPointF c(cx + u * 0.05, t.top() + u * 0.95);
        heart.moveTo(c + QPointF(0, u * 0.35));
        heart.cubicTo(c + QPointF(-u * 0.55, -u * 0.05), c + QPointF(-u * 0.25, -u * 0.5), c + QPointF(0, -u * 0.2));
        heart.cubicTo(c + QPointF(u * 0.25, -u * 0.5), c + QPointF(u * 0.55, -u * 0.05), c + QPointF(0, u * 0.35));
        p.drawPath(heart);
        break;
    }
    case 5: { // digestive
        pen(QColor(0x9c, 0x6b, 0x3a), u * 0.1);
        p.drawLine(QPointF(cx, f.neck.y()), QPointF(cx + u * 0.1, t.top() + u * 1.1));
        p.setBrush(QColor(0xe8, 0xb0, 0x8a));
        pen(QColor(0x8a, 0x50, 0x2d), u * 0.04);
        p.drawEllipse(QRectF(cx, t.top() + u * 0.95, u * 0.75, u * 0.5));
        p.setBrush(QColor(0x9c, 0x4a, 0x2e, 200));
        p.drawEllipse(QRectF(cx - u * 0.85, t.top() + u * 0.8, u * 0.85, u * 0.55));
        p.setBrush(Qt::NoBrush);
        pen(QColor(0xc9, 0x7d, 0x6a), u * 0.16);
        p.drawRoundedRect(QRectF(cx - u * 0.65, t.top() + u * 1.6, u * 1.3, u * 1.0), u * 0.3, u * 0.3);
        pen(QColor(0xe0, 0x9f, 0x8c), u * 0.1);
        for (int i = 0; i < 3; ++i)
            p.drawArc(QRectF(cx - u * 0.4, t.top() + u * (1.8 + i * 0.2), u * 0.8, u * 0.3), 0, 180 * 16);
        break;
    }
    case 6: { // reproductive
        p.setBrush(QColor(0xe3, 0x9a, 0xb6, 200));
        pen(QColor(0x93, 0x3e, 0x62), u * 0.05);
        QPainterPath uterus;
        const QPointF c(cx, t.bottom() - u * 0.7);
        uterus.moveTo(c + QPointF(-u * 0.35, -u * 0.25));
        uterus.quadTo(c + QPointF(0, -u * 0.45), c + QPointF(u * 0.35, -u * 0.25));
        uterus.quadTo(c + QPointF(u * 0.2, u * 0.3), c + QPointF(0, u * 0.45));
        uterus.quadTo(c + QPointF(-u * 0.2, u * 0.3), c + QPointF(-u * 0.35, -u * 0.25));
        p.drawPath(uterus);
        p.drawLine(c + QPointF(-u * 0.35, -u * 0.25), c + QPointF(-u * 0.7, -u * 0.15));
        p.drawLine(c + QPointF(u * 0.35, -u * 0.25), c + QPointF(u * 0.7, -u * 0.15));
        p.drawEllipse(c + QPointF(-u * 0.75, -u * 0.05), u * 0.12, u * 0.09);
        p.drawEllipse(c + QPointF(u * 0.75, -u * 0.05), u * 0.12, u * 0.09);
        break;
    }
    case 7: { // nervous
        pen(QColor(0xd4, 0xa0, 0x17), u * 0.05);
        p.drawLine(QPointF(cx, f.neck.y()), QPointF(cx, t.bottom()));
        for (int i = 0; i < 6; ++i) {
            const double y = t.top() + u * (0.3 + i * 0.45);
            p.drawLine(QPointF(cx, y), QPointF(cx - u * 0.8, y + u * 0.3));
            p.drawLine(QPointF(cx, y), QPointF(cx + u * 0.8, y + u * 0.3));
        }
        p.setBrush(QColor(0xf0, 0xc8, 0xc8));
        pen(QColor(0xa0, 0x60, 0x60), u * 0.04);
        p.drawEllipse(f.head + QPointF(0, -u * 0.08), f.headRadius * 0.75, f.headRadius * 0.6);
        break;
    }
    case 8: { // immune
        p.setBrush(QColor(0x7f, 0xb0, 0x6f));
        pen(QColor(0x3f, 0x6f, 0x35), u * 0.03);
        const QPointF nodes[] = {{-0.3, -0.1}, {0.3, -0.1}, {-0.6, 0.4}, {0.6, 0.4}, {-0.5, 2.4}, {0.5, 2.4}, {0, 0.6}};
        for (const QPointF &n : nodes)
            p.drawEllipse(QPointF(cx + n.x() * u, t.top() + n.y() * u), u * 0.1, u * 0.1);
        p.setBrush(QColor(0x8e, 0x4b, 0x6a));
        p.drawEllipse(QRectF(cx + u * 0.3, t.top() + u * 1.1, u * 0.45, u * 0.3));
        break;
    }
    case 9: { // urinary
        p.setBrush(QColor(0xa6, 0x4b, 0x3e));
        pen(QColor(0x6a, 0x2a, 0x20), u * 0.04);
        p.drawEllipse(QRectF(cx - u * 0.75, t.top() + u * 1.2, u * 0.4, u * 0.6));
        p.drawEllipse(QRectF(cx + u * 0.35, t.top() + u * 1.2, u * 0.4, u * 0.6));
        pen(QColor(0xd8, 0xb0, 0x40), u * 0.05);
        p.drawLine(QPointF(cx - u * 0.5, t.top() + u * 1.8), QPointF(cx - u * 0.15, t.bottom() - u * 0.4));
        p.drawLine(QPointF(cx + u * 0.5, t.top() + u * 1.8), QPointF(cx + u * 0.15, t.bottom() - u * 0.4));
        p.setBrush(QColor(0xf0, 0xd0, 0x70));
        p.drawEllipse(QRectF(cx - u * 0.3, t.bottom() - u * 0.5, u * 0.6, u * 0.4));
        break;
    }
    default:
        break;
    }
}

// The label of a region: a pale box following its polygon, the search term fitted inside, and a
// thin leader from the box towards the figure.
void drawRegion(QPainter &p, const Region &region, const QPointF &towards)
{
    const QPolygonF polygon = polygonOf(region);
    const QRectF box = polygon.boundingRect();
    const QPointF centre = box.center();
    p.setPen(QPen(QColor(0x8a, 0x7d, 0x3c), 1.2, Qt::DashLine));
    const double dx = towards.x() - centre.x();
    const double side = dx > 0 ? box.right() : box.left();
    if (std::abs(dx) > box.width() / 2 + 8)
        p.drawLine(QPointF(side, centre.y()),
                   QPointF(side + (dx > 0 ? 1 : -1) * std::min(std::abs(dx) * 0.35, 60.0), centre.y()));
    p.setPen(QPen(QColor(0x6b, 0x5f, 0x00), 1.5));
    p.setBrush(QColor(0xf8, 0xe4, 0x67, 150));
    p.drawPolygon(polygon);

    const QString text = QString::fromUtf8(region.searchTerm);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    double size = box.height() * 0.5;
    const QRectF inner = box.adjusted(4, 2, -4, -2);
    for (; size > 5; size -= 0.5) {
        font.setPixelSize(static_cast<int>(size));
        const QRectF need = QFontMetricsF(font).boundingRect(inner, Qt::AlignCenter | Qt::TextWordWrap, text);
        if (need.width() <= inner.width() && need.height() <= inner.height())
            break;
    }
    p.setFont(font);
    p.setPen(ink);
    p.drawText(inner, Qt::AlignCenter | Qt::TextWordWrap, text);
}

QImage navigatorPicture(const Picture &picture)
{
    QImage image(picture.width, picture.height, QImage::Format_ARGB32_Premultiplied);
    image.fill(paper);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF area = figureArea(picture);
    if (picture.imageId == 0) {
        // The overview: a figure with outstretched arms in a circle and a square.
        p.setPen(QPen(QColor(0xc9, 0xbd, 0x93), 3));
        p.setBrush(Qt::NoBrush);
        const double r = std::min(area.width(), area.height()) / 2;
        p.drawEllipse(area.center(), r, r);
        p.drawRect(QRectF(area.center().x() - r * 0.86, area.center().y() - r * 0.86, r * 1.72, r * 1.72));
        drawFigure(p, area.adjusted(r * 0.2, r * 0.2, -r * 0.2, -r * 0.2), true);
    } else {
        const Figure figure = drawFigure(p, area, false);
        drawSystem(p, figure, picture.imageId);
    }
    for (const Region &region : picture.regions)
        drawRegion(p, region, area.center());
    p.end();
    return image;
}

} // namespace

void paintNavigator(const QString &assetDir)
{
    for (const Picture &picture : qly::navigator_data::pictures)
        save(navigatorPicture(picture),
             assetDir + QStringLiteral("/navigator_images/") + QString::fromUtf8(picture.imageName).toLower() + ".png");
}

} // namespace painter
