// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

// The user manual's pictures, the small content pictures and the bullet pictures.

#include "painter.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <cstdlib>

namespace painter {

namespace {

const QColor primary(0x6b, 0x5f, 0x00);
const QColor container(0xf8, 0xe4, 0x67);
const QColor surface(0xff, 0xfb, 0xff);
const QColor onSurface(0x1d, 0x1c, 0x16);
const QColor outline(0x7b, 0x77, 0x68);

QImage canvas(int w, int h, QColor fill = Qt::transparent)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

QPainterPath leafPath(const QRectF &r)
{
    // From the upper right to the lower left, with a short stem at the lower left.
    QPainterPath leaf;
    const QPointF tip(r.right(), r.top());
    const QPointF base(r.left() + r.width() * 0.25, r.bottom() - r.height() * 0.25);
    leaf.moveTo(base);
    leaf.cubicTo(QPointF(r.left() + r.width() * 0.1, r.top() + r.height() * 0.35),
                 QPointF(r.left() + r.width() * 0.55, r.top()), tip);
    leaf.cubicTo(QPointF(r.right(), r.top() + r.height() * 0.45),
                 QPointF(r.left() + r.width() * 0.65, r.bottom() - r.height() * 0.1), base);
    return leaf;
}

QImage leafBullet(QColor colour)
{
    QImage image = canvas(16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(leafPath(QRectF(1.5, 1.5, 13, 13)));
    p.setPen(QPen(colour.darker(130), 1.3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5.0, 11.0), QPointF(1.2, 14.8)); // the stem
    p.setPen(QPen(colour.lighter(160), 0.8));
    p.drawLine(QPointF(5.2, 10.8), QPointF(13.0, 3.0)); // the midrib
    return image;
}

QImage triangleBullet()
{
    QImage image = canvas(16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x80, 0x80, 0x80));
    p.drawPolygon(QPolygonF{QPointF(1.5, 3.5), QPointF(7.5, 8.0), QPointF(1.5, 12.5)});
    return image;
}

QByteArray base64Png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toBase64();
}

void icon(QPainter &p, const QRectF &r, const QString &glyph)
{
    p.setPen(Qt::NoPen);
    p.setBrush(container);
    p.drawRoundedRect(r, 10, 10);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(static_cast<int>(r.height() * 0.5));
    p.setFont(font);
    p.setPen(onSurface);
    p.drawText(r, Qt::AlignCenter, glyph);
}

QImage toolbarPicture()
{
    QImage image = canvas(320, 80, surface);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QString glyphs[] = {QStringLiteral("🖶"), QStringLiteral("★"), QStringLiteral("✎"), QStringLiteral("⇄")};
    for (int i = 0; i < 4; ++i)
        icon(p, QRectF(12 + i * 76, 12, 56, 56), glyphs[i]);
    return image;
}

QImage tabsPicture(bool topicTabs)
{
    QImage image = canvas(320, 80, surface);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(outline, 1.5));
    for (int i = 0; i < 3; ++i) {
        p.setBrush(i == 1 ? container : surface);
        p.drawRoundedRect(QRectF(60 + i * 70, 22, 62, 36), 6, 6);
        p.setPen(QPen(onSurface, 2));
        p.drawLine(QPointF(72 + i * 70, 36), QPointF(110 + i * 70, 36));
        p.drawLine(QPointF(72 + i * 70, 44), QPointF(98 + i * 70, 44));
        p.setPen(QPen(outline, 1.5));
    }
    p.setPen(QPen(primary, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF{QPointF(38, 28), QPointF(24, 40), QPointF(38, 52)});
    p.drawPolyline(QPolygonF{QPointF(282, 28), QPointF(296, 40), QPointF(282, 52)});
    if (topicTabs) {
        p.setPen(QPen(primary, 2));
        p.drawLine(QPointF(130, 66), QPointF(192, 66));
    }
    return image;
}

QImage contentPicture(const QString &kind)
{
    QImage image = canvas(64, 64);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(primary, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (kind == "leaf") {
        p.setBrush(QColor(0x4f, 0x8f, 0x45));
        p.drawPath(leafPath(QRectF(8, 6, 50, 50)));
    } else if (kind == "nutrient") { // a small molecule
        p.setBrush(container);
        const QPointF atoms[] = {{16, 20}, {40, 14}, {48, 38}, {24, 46}};
        for (int i = 0; i < 4; ++i)
            p.drawLine(atoms[i], atoms[(i + 1) % 4]);
        for (const QPointF &a : atoms)
            p.drawEllipse(a, 7, 7);
    } else if (kind == "body") {
        p.setBrush(QColor(0xf1, 0xd9, 0xc0));
        p.drawEllipse(QPointF(32, 12), 7, 8);
        p.drawRoundedRect(QRectF(22, 22, 20, 22), 6, 6);
        p.drawLine(QPointF(27, 44), QPointF(25, 60));
        p.drawLine(QPointF(37, 44), QPointF(39, 60));
    } else if (kind == "flask") {
        p.setBrush(QColor(0x9c, 0xc9, 0x7a));
        QPainterPath flask;
        flask.moveTo(26, 8);
        flask.lineTo(38, 8);
        flask.lineTo(38, 26);
        flask.lineTo(54, 56);
        flask.lineTo(10, 56);
        flask.lineTo(26, 26);
        flask.closeSubpath();
        p.drawPath(flask);
    } else { // pathway: a cycle of arrows
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(12, 12, 40, 40), 30 * 16, 280 * 16);
        p.setBrush(primary);
        p.drawPolygon(QPolygonF{QPointF(50, 18), QPointF(56, 30), QPointF(44, 28)});
    }
    return image;
}

} // namespace

void paintManualAndContent(const QString &assetDir)
{
    save(logo(80).scaled(80, 80), assetDir + "/user_manual/navigator.png");
    save(toolbarPicture(), assetDir + "/user_manual/toolbar.png");
    save(tabsPicture(false), assetDir + "/user_manual/tab_next_prev.png");
    save(tabsPicture(true), assetDir + "/user_manual/topic_tab_next_prev.png");
    for (const QString kind : {"leaf", "nutrient", "body", "flask", "pathway"})
        save(contentPicture(kind), assetDir + "/Images/" + kind + ".png");
}

void writeBulletSource(const QString &path)
{
    QByteArray source = "// Generated by asset_painter: the bullet pictures as base64 PNG.\n"
                        "#include \"app/utils/bullet_images.h\"\n\nnamespace qly {\n\n";
    const std::pair<const char *, QImage> bullets[] = {
        {"bulletBlackImage", leafBullet(QColor(0x26, 0x26, 0x26))},
        {"bulletGreenImage", leafBullet(QColor(0x3f, 0x8f, 0x3a))},
        {"bulletRedImage", leafBullet(QColor(0xc0, 0x33, 0x2b))},
        {"bulletInnerImage", triangleBullet()},
    };
    for (const auto &[name, image] : bullets)
        source += "const char *const " + QByteArray(name) + " = \"" + base64Png(image) + "\";\n";
    source += "\n} // namespace qly\n";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(source) != source.size()) {
        std::fprintf(stderr, "asset_painter: cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

} // namespace painter
