// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <memory>
#include <optional>

class QPainter;
class QSvgRenderer;

namespace qly {

class AssetLoader;
struct ColorScheme;

// The anatomical drawings the navigator's pictures are made of: front views of a male and a
// female body in which every organ is an element whose id is its UBERON id.
enum class AnatomyDrawing { male, female };
QString anatomyDrawingAsset(AnatomyDrawing drawing);

// The body systems, as the overview's labels name them; each has a colour of its own.
enum class BodySystem {
    skeletal,
    muscular,
    respiratory,
    cardiovascular,
    digestive,
    reproductive,
    nervous,
    immune,
    urinary
};

// One body placed on a picture: a point p of the drawing shows at (p - origin) * scale.
struct AnatomyFigure {
    AnatomyDrawing drawing;
    QPointF origin;
    double scale;
    QTransform toPicture() const { return QTransform(scale, 0, 0, scale, -origin.x() * scale, -origin.y() * scale); }
};

// Where a label's leader ends. With an element: on that organ of the figure's drawing, at the
// point of its shape nearest `near` (a little inside its outline where it is wide enough). Without one (a bone, a muscle or a nerve the drawings do
// not hold): on a mark drawn at `near`, where that part lies in the body.
struct AnatomyAnchor {
    int figure = 0;
    QString element;
    QPointF near; // drawing units
};

// What one navigator picture shows: its bodies, the organs drawn in their system's colour (the
// others faint), and one anchor per label, in the labels' order.
struct AnatomyScene {
    QList<AnatomyFigure> figures;
    QList<std::pair<QString, BodySystem>> organs;
    QList<AnatomyAnchor> anchors;
    // Organs of another system that a label names (the lungs of the pulmonary circuit), drawn
    // lighter so that the system's own show through them.
    QStringList guest;
    // The overview colours each system; a system's own picture shows its organs over the others.
    bool overview = false;
    // The skeleton, which the drawings do not hold, drawn in the man's figure.
    bool skeleton = false;
    // Likewise the superficial muscles.
    bool muscles = false;
};

// The scene of the navigator picture with this image id (0 the overview, 1 to 9 the systems).
const AnatomyScene &anatomyScene(int imageId);

// The colours of a picture, from the theme's scheme.
struct AnatomyColours {
    QColor skin, skinOutline, outlineLayer, faintFill, faintOutline, organOutline, mark, leader, highlight,
        highlightOutline;
    QColor system(BodySystem system) const;
    bool dark = false;
    static AnatomyColours from(const ColorScheme &scheme, bool dark);
};

// A navigator picture drawn from the anatomical drawings: the bodies, the organs, where each
// label's leader ends and which organ lies under a point. Positions are in picture pixels (the
// picture's fixed size); paint() draws it at any size.
class AnatomyPicture final {
public:
    AnatomyPicture(std::shared_ptr<AssetLoader> assets, int imageId, QSize pictureSize);
    ~AnatomyPicture();

    const AnatomyScene &scene() const { return *m_scene; }
    QSize pictureSize() const { return m_size; }
    // False when a drawing could not be read: the labels still answer, over an empty picture.
    bool isReady() const { return m_ready; }

    // The end of label i's leader, always on its organ (or on its mark).
    QPointF leaderEnd(int label) const { return m_ends.value(label); }
    // Whether label i points at a mark of its own rather than at an organ of the drawings.
    bool hasMark(int label) const;
    // The label whose organ (or mark) lies under the point; the smallest organ wins.
    std::optional<int> labelOfOrganAt(QPointF picturePoint) const;
    // Whether the point lies on the organ named by that element id of figure `figure`.
    bool organContains(int figure, const QString &element, QPointF picturePoint) const;
    // Whether the point lies on the body of the figure.
    bool bodyContains(int figure, QPointF picturePoint) const;

    // Whether the frame cuts a body (a close view of part of it).
    bool isCropped() const;
    // Lets go of the parsed copies of the drawings (several megabytes each); they are made again
    // when next needed.
    void releaseRenderers();
    // Draws the bodies and organs, `toView` mapping picture pixels to the painter's coordinates.
    void paintBodies(QPainter &painter, const QTransform &toView, const AnatomyColours &colours) const;
    // Draws label i's organ (or mark) highlighted over the picture.
    void paintHighlight(QPainter &painter, const QTransform &toView, const AnatomyColours &colours, int label) const;
    // The marks of the labels that point at parts the drawings do not hold.
    void paintMarks(QPainter &painter, const QTransform &toView, const AnatomyColours &colours,
                    std::optional<int> highlighted) const;
    static constexpr double markRadius = 7; // picture pixels

    // A drawing's text and the ids of its elements' children.
    struct Drawing;

private:
    struct Mask {
        QRect box; // picture pixels
        QImage alpha;
        bool contains(QPointF p) const;
        qint64 area = 0;
    };
    Drawing *drawingOf(int figure) const;
    QSvgRenderer *renderer(int figure, const QString &key, const QHash<QString, QString> &styles) const;
    Mask maskOf(int figure, const QString &element) const;
    QSvgRenderer *maskRenderer(int figure) const;
    QRectF pictureBounds(int figure, const QString &element) const;
    void place();

    const AnatomyScene *m_scene;
    QSize m_size;
    bool m_ready = true;
    bool m_cropped = false;
    QList<std::shared_ptr<Drawing>> m_drawings; // one per figure
    QList<QPointF> m_ends;
    QList<QString> m_highlightElement; // the element lit for each label (a single nerve of the nerves)
    QList<Mask> m_masks;               // one per label: its organ, or empty for a mark
    mutable QHash<QString, std::shared_ptr<QSvgRenderer>> m_renderers;
};

} // namespace qly
