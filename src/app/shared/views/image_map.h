// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QColor>
#include <QPixmap>
#include <QPolygonF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace qly {

class AssetLoader;

// Paints the regions over a picture shown in a box of any size: the picture's proportions are
// kept, so it is scaled by the ratio that is nearer to 1 and centred on the other axis.
class ImageMapPainter final {
public:
    ImageMapPainter(QList<QPolygonF> regions, QList<QColor> colours, QSizeF imageSize);
    // The transform from picture pixels to a box of `size`.
    QTransform transformFor(QSizeF size) const;
    void paint(QPainter &painter, QSizeF size) const;

private:
    QList<QPolygonF> m_regions;
    QList<QColor> m_colours;
    QSizeF m_imageSize;
};

// What an image map remembers between events: the cursor it shows.
struct ImageMapState {
    Qt::CursorShape cursor = Qt::ArrowCursor;
};

// The region under a point given in a box of `shown` size showing a picture of `imageSize`:
// each axis is scaled by its own ratio. The first region listed wins where regions overlap.
std::optional<int> insideRegion(QPointF local, QSizeF shown, QSizeF imageSize, const QList<QPolygonF> &regions);

// A picture from the assets with clickable regions. Give it exactly the picture's shown size
// (proportions kept) so that what the reader sees and what the hit test maps agree. A press on a
// region calls back with its index; the hand cursor shows over regions. The picture is read when
// it is first painted, so pages nobody turns to cost no memory.
class ImageMap final : public QWidget {
    Q_OBJECT
public:
    ImageMap(std::shared_ptr<AssetLoader> assets, const QString &assetPath, QSize imageSize, QList<QPolygonF> regions,
             QList<QColor> colours, std::function<void(int)> onTap, QWidget *parent = nullptr);

    QSize imageSize() const { return m_imageSize; }
    const ImageMapState &state() const { return m_state; }
    bool hasPicture() const { return !m_picture.isNull(); }
    // The largest size within `room` that keeps the picture's proportions and is never larger
    // than the picture itself.
    static QSize shownSize(QSize imageSize, QSize room);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setCursorShape(Qt::CursorShape shape);

    std::shared_ptr<AssetLoader> m_assets; // until the picture is read
    QString m_assetPath;
    QPixmap m_picture;
    QSize m_imageSize;
    QList<QPolygonF> m_regions;
    ImageMapPainter m_painter;
    std::function<void(int)> m_onTap;
    ImageMapState m_state;
};

} // namespace qly
