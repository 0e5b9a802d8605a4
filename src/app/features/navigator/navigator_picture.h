// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "navigator_anatomy.h"
#include "navigator_view_image.h"

#include <QPixmap>
#include <QPolygonF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace qly {

class AssetLoader;

// One navigator picture: the bodies drawn from the anatomical drawings at the view's size and
// pixel density, each label over its region (scaled with the picture, never smaller than body
// text) with a leader to its organ. A press on a label's region, or on the organ it points at,
// calls back with the label's index; hovering either lights the organ. The widget fills the room
// it is given; the picture keeps its proportions inside it, at its own size or smaller, and the
// labels may reach into the margins.
class NavigatorPicture final : public QWidget {
    Q_OBJECT
public:
    NavigatorPicture(std::shared_ptr<AssetLoader> assets, const NavigatorViewImage &image,
                     std::function<void(int)> onTap, QWidget *parent = nullptr);
    ~NavigatorPicture() override;

    QSize imageSize() const { return m_imageSize; }
    // Where the picture shows inside the widget.
    QRect pictureRect() const;
    // Picture pixels to widget coordinates and back.
    QTransform toView() const;
    QPointF toLocal(QPointF picture) const { return toView().map(picture); }
    const AnatomyPicture &anatomy() const;
    // Places the labels keep clear of (the page's arrows), in widget coordinates.
    void setKeepOut(QList<QRectF> areas);
    int labelCount() const { return static_cast<int>(m_terms.size()); }
    // Label i as drawn now: its box and its typeface, in widget coordinates.
    QRectF labelBox(int label) const;
    QFont labelFont() const;
    // The label lit by the pointer, if any.
    std::optional<int> highlighted() const { return m_highlighted; }
    // The label under a widget point: its region first (the first listed wins), then the label
    // as drawn, then its organ.
    std::optional<int> labelAt(QPointF local) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setHighlighted(std::optional<int> label);
    QRectF regionBox(int label) const;
    const QList<QRectF> &labelBoxes() const;

    std::shared_ptr<AssetLoader> m_assets; // where the drawings are read from
    QSize m_imageSize;
    int m_imageId;
    QList<QPolygonF> m_regions;
    QStringList m_terms;
    std::function<void(int)> m_onTap;
    mutable std::unique_ptr<AnatomyPicture> m_anatomy; // made when first needed
    QPixmap m_bodies;                                  // the bodies as last drawn
    QString m_bodiesKey;                               // their size, density and theme
    std::optional<int> m_highlighted;
    QList<QRectF> m_keepOut;
    mutable QList<QRectF> m_boxes; // the labels as laid out for the widget's size
    mutable QString m_boxesKey;
};

} // namespace qly
