// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "image_map.h"
#include "app/shared/services/asset_loader.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace qly {

ImageMapPainter::ImageMapPainter(QList<QPolygonF> regions, QList<QColor> colours, QSizeF imageSize)
    : m_regions(std::move(regions)), m_colours(std::move(colours)), m_imageSize(imageSize)
{
}

QTransform ImageMapPainter::transformFor(QSizeF size) const
{
    const qreal a = size.width() / m_imageSize.width();
    const qreal c = size.height() / m_imageSize.height();
    QTransform transform;
    if (std::abs(a - 1) > std::abs(c - 1)) {
        transform.translate(0, (size.height() - m_imageSize.height() * a) / 2);
        transform.scale(a, a);
    } else {
        transform.translate((size.width() - m_imageSize.width() * c) / 2, 0);
        transform.scale(c, c);
    }
    return transform;
}

void ImageMapPainter::paint(QPainter &painter, QSizeF size) const
{
    painter.save();
    painter.setTransform(transformFor(size), true);
    painter.setPen(Qt::NoPen);
    for (qsizetype i = 0; i < m_regions.size(); ++i) {
        painter.setBrush(m_colours.value(i, Qt::transparent));
        painter.drawPolygon(m_regions.at(i), Qt::WindingFill);
    }
    painter.restore();
}

std::optional<int> insideRegion(QPointF local, QSizeF shown, QSizeF imageSize, const QList<QPolygonF> &regions)
{
    if (shown.isEmpty())
        return std::nullopt;
    const QPointF picture(imageSize.width() / shown.width() * local.x(),
                          imageSize.height() / shown.height() * local.y());
    for (qsizetype i = 0; i < regions.size(); ++i)
        if (regions.at(i).containsPoint(picture, Qt::WindingFill))
            return static_cast<int>(i);
    return std::nullopt;
}

QSize ImageMap::shownSize(QSize imageSize, QSize room)
{
    if (imageSize.isEmpty() || room.isEmpty())
        return {0, 0};
    return imageSize.scaled(room.boundedTo(imageSize), Qt::KeepAspectRatio);
}

ImageMap::ImageMap(std::shared_ptr<AssetLoader> assets, const QString &assetPath, QSize imageSize,
                   QList<QPolygonF> regions, QList<QColor> colours, std::function<void(int)> onTap, QWidget *parent)
    : QWidget(parent), m_assets(std::move(assets)), m_assetPath(assetPath), m_imageSize(imageSize), m_regions(regions),
      m_painter(regions, std::move(colours), imageSize), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("imageMap"));
    setMouseTracking(true);
}

void ImageMap::paintEvent(QPaintEvent *)
{
    if (auto assets = std::exchange(m_assets, nullptr)) {
        try {
            m_picture.loadFromData(assets->loadNow(m_assetPath));
        } catch (const std::exception &) {
            // A missing picture leaves the box empty; its regions still answer.
        }
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_picture.isNull()) {
        painter.save();
        painter.setTransform(m_painter.transformFor(size()), true);
        painter.drawPixmap(QRectF(QPointF(0, 0), QSizeF(m_imageSize)), m_picture, QRectF(m_picture.rect()));
        painter.restore();
    }
    m_painter.paint(painter, size());
}

void ImageMap::setCursorShape(Qt::CursorShape shape)
{
    if (shape == m_state.cursor)
        return;
    m_state.cursor = shape;
    if (shape == Qt::ArrowCursor)
        unsetCursor(); // the inherited one
    else
        setCursor(shape);
}

void ImageMap::mouseMoveEvent(QMouseEvent *event)
{
    const bool over = insideRegion(event->position(), size(), m_imageSize, m_regions).has_value();
    setCursorShape(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ImageMap::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const std::optional<int> hit = insideRegion(event->position(), size(), m_imageSize, m_regions);
    setCursorShape(hit ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (hit && m_onTap)
        m_onTap(*hit);
}

void ImageMap::mouseReleaseEvent(QMouseEvent *)
{
    setCursorShape(Qt::ArrowCursor);
}

} // namespace qly
