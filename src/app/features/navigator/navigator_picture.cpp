// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "navigator_picture.h"
#include "app/shared/views/image_map.h"
#include "app/utils/theme.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <limits>

namespace qly {

// Shows one anatomical picture with its labels and leaders, and reports a pressed label through a
// callback. The constructor splits the regions into two parallel lists whose common index is the
// label number used for hit tests, highlighting, leader ends and the callback. All geometry starts
// from pictureRect() and toView(), which follow the widget's size; mouse positions go through
// labelAt(), while painting stacks bodies, highlight, leaders, marks and labels. The label boxes
// and the body pixmap are cached, each under a text key that is compared on use.
NavigatorPicture::NavigatorPicture(std::shared_ptr<AssetLoader> assets, const NavigatorViewImage &image,
                                   std::function<void(int)> onTap, QWidget *parent)
    : QWidget(parent), m_assets(std::move(assets)), m_imageSize(image.imageSize()), m_imageId(image.imageId()),
      m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("navigatorPicture"));
    // Without tracking, Qt sends move events only while a button is held, and hovering would light
    // nothing.
    setMouseTracking(true);
    for (const NavigatorViewImagePoint &region : image.regions()) {
        m_regions.append(QPolygonF(region.points()));
        m_terms.append(region.searchTerm());
    }
}

NavigatorPicture::~NavigatorPicture() = default;

void NavigatorPicture::setKeepOut(QList<QRectF> areas)
{
    if (areas == m_keepOut)
        return;
    // No cache is cleared here: the areas are part of the key in labelBoxes(), so the next call
    // places the labels anew. They are in widget coordinates, like the boxes.
    m_keepOut = std::move(areas);
    update();
}

const AnatomyPicture &NavigatorPicture::anatomy() const
{
    // Made when first needed, so that pages nobody turns to cost nothing.
    if (!m_anatomy)
        m_anatomy = std::make_unique<AnatomyPicture>(m_assets, m_imageId, m_imageSize);
    return *m_anatomy;
}

QRect NavigatorPicture::pictureRect() const
{
    const QSize shown = ImageMap::shownSize(m_imageSize, size());
    // Centres the picture. Integer halves put an odd spare pixel on the right or bottom: 733 shown
    // in a width of 1000 leaves 133 on the left and 134 on the right.
    return QRect(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
}

QTransform NavigatorPicture::toView() const
{
    const QRect shown = pictureRect();
    // Guards the divisions below; an image without a size gets the identity.
    if (m_imageSize.isEmpty())
        return {};
    // Each axis has its own scale because the shown size is in whole pixels. A 749 by 599 picture
    // shown at 1498 by 1198 from (10, 0) maps (100, 50) to (210, 100).
    return QTransform(double(shown.width()) / m_imageSize.width(), 0, 0, double(shown.height()) / m_imageSize.height(),
                      shown.x(), shown.y());
}

QRectF NavigatorPicture::regionBox(int label) const
{
    return toView().mapRect(m_regions.value(label).boundingRect());
}

QFont NavigatorPicture::labelFont() const
{
    // The body text's size at the least; on a large picture the labels grow with it a little.
    QFont label = font();
    // QFontInfo gives the pixel size in actual use; QFont::pixelSize() would be -1 for a font set
    // in points.
    const double body = QFontInfo(font()).pixelSize();
    const double scale = m_imageSize.isEmpty() ? 1 : double(pictureRect().width()) / m_imageSize.width();
    // With a body size of 14, a scale of 0.5 gives 9.5 and is raised to 14, 0.8 gives 15.2 and
    // rounds up to 16, and 2 is capped at 16.8 and becomes 17.
    label.setPixelSize(static_cast<int>(std::ceil(std::max(body, std::min(body * 1.2, 19 * scale)))));
    label.setWeight(QFont::Medium);
    return label;
}

QRectF NavigatorPicture::labelBox(int label) const
{
    return labelBoxes().value(label);
}

// Places labels greedily in index order, so earlier labels keep their spot and later ones give
// way. The returned reference is to the cache, whose contents change when the size, font or
// keep-out areas do.
const QList<QRectF> &NavigatorPicture::labelBoxes() const
{
    const QFont font = labelFont();
    QString key = QStringLiteral("%1x%2/%3").arg(width()).arg(height()).arg(font.key());
    for (const QRectF &out : m_keepOut)
        key += QStringLiteral("/%1,%2,%3,%4").arg(out.x()).arg(out.y()).arg(out.width()).arg(out.height());
    if (key == m_boxesKey)
        return m_boxes;
    m_boxesKey = key;
    m_boxes.clear();
    const QFontMetricsF metrics(font);
    // For a text height of 20 the padding is 9, making the box 24.5 high and 18 wider than its
    // text.
    const double padding = metrics.height() * 0.45;
    const QRectF room = QRectF(rect()).adjusted(2, 2, -2, -2);
    auto inside = [&](QRectF box) {
        // Kept inside the widget: a label near the picture's edge moves in rather than being cut.
        box.moveLeft(std::max(box.left(), room.left()));
        // The right edge is applied after the left, so a box wider than the room ends flush right
        // and sticks out on the left. Top and bottom work the same way.
        box.moveRight(std::min(box.right(), room.right()));
        box.moveTop(std::max(box.top(), room.top()));
        box.moveBottom(std::min(box.bottom(), room.bottom()));
        return box;
    };
    for (int i = 0; i < labelCount(); ++i) {
        const QSizeF size(metrics.horizontalAdvance(m_terms.at(i)) + 2 * padding, metrics.height() + padding * 0.5);
        QRectF wanted(QPointF(0, 0), size);
        wanted.moveCenter(regionBox(i).center());
        wanted = inside(wanted);
        // On a small picture labels of body text size outgrow their regions: a label that would
        // cover one already placed moves to the nearest free place beside it.
        QList<QRectF> taken = m_keepOut;
        taken += m_boxes;
        // Asks for a gap of one pixel to everything placed. The shifts below leave two, so a moved
        // box clears the one it was moved away from.
        auto free = [&](const QRectF &box) {
            for (const QRectF &placed : std::as_const(taken))
                if (placed.adjusted(-1, -1, 1, 1).intersects(box))
                    return false;
            return room.contains(box);
        };
        // Stays the answer when no candidate is free, so on a crowded picture a label may still
        // overlap another.
        QRectF best = wanted;
        if (!free(wanted)) {
            double nearest = std::numeric_limits<double>::max();
            for (const QRectF &placed : std::as_const(taken)) {
                // Above, below, left and right of the placed box, each a move along one axis. If
                // the wanted box spans y 100 to 124 and the placed one 90 to 114, going up takes
                // -36 and going down 16, so down is preferred if free.
                const QPointF shifts[] = {{0, placed.top() - 2 - wanted.bottom()},
                                          {0, placed.bottom() + 2 - wanted.top()},
                                          {placed.left() - 2 - wanted.right(), 0},
                                          {placed.right() + 2 - wanted.left(), 0}};
                for (const QPointF &shift : shifts) {
                    const QRectF moved = wanted.translated(shift);
                    const double distance = std::hypot(shift.x(), shift.y());
                    if (distance < nearest && free(moved)) {
                        nearest = distance;
                        best = moved;
                    }
                }
            }
        }
        m_boxes.append(best);
    }
    return m_boxes;
}

// Tries the fixed regions first, then the labels as drawn, and the organs last, so a label lying
// over an organ wins.
std::optional<int> NavigatorPicture::labelAt(QPointF local) const
{
    const QRect shown = pictureRect();
    if (const auto region = insideRegion(local - QPointF(shown.topLeft()), shown.size(), m_imageSize, m_regions))
        return region;
    // A label as drawn, where it outgrew or left its region on a small picture.
    const QList<QRectF> &boxes = labelBoxes();
    for (int i = 0; i < boxes.size(); ++i)
        if (boxes.at(i).contains(local))
            return i;
    bool invertible = false;
    const QTransform back = toView().inverted(&invertible);
    // A scale of zero cannot be mapped back, and the margins beside the picture hold no organs.
    if (!invertible || !shown.contains(local.toPoint()))
        return std::nullopt;
    return anatomy().labelOfOrganAt(back.map(local));
}

void NavigatorPicture::setHighlighted(std::optional<int> label)
{
    // Mouse moves mostly repeat the same label; returning early spares a repaint for each of them.
    if (label == m_highlighted)
        return;
    m_highlighted = label;
    if (label)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    update();
}

void NavigatorPicture::mouseMoveEvent(QMouseEvent *event)
{
    setHighlighted(labelAt(event->position()));
}

void NavigatorPicture::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore(); // the back button is the navigator's
        return;
    }
    // Looked up afresh, since a press need not follow a move to the same spot.
    const std::optional<int> hit = labelAt(event->position());
    setHighlighted(hit);
    // Calling an empty std::function would throw. The callback comes last, so nothing here touches
    // the widget after it.
    if (hit && m_onTap)
        m_onTap(*hit);
}

void NavigatorPicture::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        event->ignore();
}

void NavigatorPicture::leaveEvent(QEvent *)
{
    // No move event follows once the pointer is outside, so the highlight would otherwise stay
    // lit.
    setHighlighted(std::nullopt);
}

void NavigatorPicture::hideEvent(QHideEvent *event)
{
    // Only the shown page keeps the drawings' parsed copies; the others keep their pixels.
    if (m_anatomy)
        m_anatomy->releaseRenderers();
    QWidget::hideEvent(event);
}

void NavigatorPicture::changeEvent(QEvent *event)
{
    // A change of theme or typeface redraws the picture in the new colours.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::FontChange) {
        // The key holds only the skin colour and the dark flag, so a change in another colour
        // would go unnoticed. The label boxes need no such reset, as their key includes the font.
        m_bodiesKey.clear();
        update();
    }
    QWidget::changeEvent(event);
}

void NavigatorPicture::paintEvent(QPaintEvent *)
{
    const ColorScheme &scheme = AppTheme::scheme();
    const AnatomyColours colours = AnatomyColours::from(scheme, AppTheme::isDark());
    const QRect shown = pictureRect();
    if (shown.isEmpty())
        return;
    const AnatomyPicture &picture = anatomy();
    const qreal ratio = devicePixelRatioF();
    // The pixel ratio is included so that a move to a screen of another density redraws the
    // bodies. The highlight is left out: it is painted over the pixmap, and hovering does not
    // redraw the bodies.
    const QString key = QStringLiteral("%1x%2@%3/%4%5")
                            .arg(shown.width())
                            .arg(shown.height())
                            .arg(ratio)
                            .arg(colours.skin.name(), colours.dark ? QStringLiteral("d") : QStringLiteral("l"));
    if (key != m_bodiesKey) {
        // The bodies are drawn from the vector drawings at the device's own pixels.
        m_bodies = QPixmap((QSizeF(shown.size()) * ratio).toSize());
        // At a ratio of 2, a picture of 400 by 600 gets 800 by 1200 pixels but is still painted in
        // 400 by 600 coordinates.
        m_bodies.setDevicePixelRatio(ratio);
        // A new pixmap's contents are undefined until filled.
        m_bodies.fill(Qt::transparent);
        QPainter bodies(&m_bodies);
        bodies.setRenderHint(QPainter::Antialiasing);
        bodies.setRenderHint(QPainter::SmoothPixmapTransform);
        // The left transform applies first: picture to widget, then back by the shown corner,
        // because the pixmap starts there.
        picture.paintBodies(bodies, toView() * QTransform::fromTranslate(-shown.x(), -shown.y()), colours);
        if (picture.isCropped()) {
            // A body cut by the frame fades out at its edges instead of ending on a hard line.
            bodies.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            const QRectF all(QPointF(0, 0), QSizeF(shown.size()));
            const double across = all.width() * 0.07, down = all.height() * 0.07;
            const struct {
                QRectF strip;
                QPointF from, to;
            } edges[] = {
                {QRectF(0, 0, across, all.height()), {0, 0}, {across, 0}},
                {QRectF(all.width() - across, 0, across, all.height()), {all.width(), 0}, {all.width() - across, 0}},
                {QRectF(0, 0, all.width(), down), {0, 0}, {0, down}},
                {QRectF(0, all.height() - down, all.width(), down), {0, all.height()}, {0, all.height() - down}},
            };
            for (const auto &edge : edges) {
                QLinearGradient fade(edge.from, edge.to);
                fade.setColorAt(0, QColor(0, 0, 0, 0));
                fade.setColorAt(1, QColor(0, 0, 0, 255));
                // DestinationIn multiplies what is already drawn by the gradient's alpha and
                // leaves pixels outside the strip alone. At a width of 400 the side strips are 28
                // wide, with half opacity 14 pixels in; where two strips cross, both fades apply,
                // so half and half leaves a quarter.
                bodies.fillRect(edge.strip, fade);
            }
        }
        m_bodiesKey = key;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.drawPixmap(shown.topLeft(), m_bodies);
    const QTransform view = toView();
    if (m_highlighted) {
        painter.save();
        // The clip keeps the highlight of a cropped body inside the frame. It is undone by
        // restore(), as labels and leaders may reach into the margins.
        painter.setClipRect(shown);
        picture.paintHighlight(painter, view, colours, *m_highlighted);
        painter.restore();
    }

    // Leaders: from the label's side to a dot on its organ.
    const QFont font = labelFont();
    for (int i = 0; i < labelCount(); ++i) {
        const QRectF box = labelBox(i);
        const QPointF end = view.map(picture.leaderEnd(i));
        QPointF start;
        // The leader leaves from the side facing the organ. For a box of x 100 to 180 and y 40 to
        // 64, an end at (300, 200) starts it at (180, 52), and an end at (150, 200) at (150, 64),
        // straight down.
        if (end.x() > box.right())
            start = QPointF(box.right(), box.center().y());
        else if (end.x() < box.left())
            start = QPointF(box.left(), box.center().y());
        else
            start = QPointF(end.x(), end.y() > box.center().y() ? box.bottom() : box.top());
        const bool lit = m_highlighted == i;
        QColor line = lit ? colours.highlightOutline : colours.leader;
        painter.setPen(QPen(line, lit ? 1.8 : 1.1));
        painter.drawLine(start, end);
        // Labels with a mark get no dot, since paintMarks() draws the mark at that place, after
        // the leaders and so over their ends.
        if (!picture.hasMark(i)) {
            painter.setPen(QPen(scheme.surface, 1));
            painter.setBrush(line);
            painter.drawEllipse(end, 2.6, 2.6);
        }
    }
    picture.paintMarks(painter, view, colours, m_highlighted);

    // Labels on top of everything.
    painter.setFont(font);
    for (int i = 0; i < labelCount(); ++i) {
        const QRectF box = labelBox(i);
        const bool lit = m_highlighted == i;
        QColor fill = lit ? scheme.primaryContainer : scheme.surface;
        // An unlit label lets a little of the picture through; a lit one is opaque.
        fill.setAlphaF(lit ? 1.0f : 0.9f);
        painter.setPen(QPen(lit ? scheme.primary : scheme.outlineVariant, 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        painter.setPen(lit ? scheme.onPrimaryContainer : scheme.onSurface);
        painter.drawText(box, Qt::AlignCenter, m_terms.at(i));
    }
}

} // namespace qly
