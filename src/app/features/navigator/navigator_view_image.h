// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QList>
#include <QPointF>
#include <QSize>
#include <QString>

#include <optional>

namespace qly {

// One clickable label of a navigator picture: its four corners in picture pixels, the picture an
// overview label turns to, and the term it searches.
class NavigatorViewImagePoint final {
public:
    NavigatorViewImagePoint(QList<int> corners, std::optional<int> id, QString searchTerm)
        : m_corners(std::move(corners)), m_id(id), m_searchTerm(std::move(searchTerm))
    {
    }
    const QList<int> &corners() const { return m_corners; }
    std::optional<int> id() const { return m_id; }
    const QString &searchTerm() const { return m_searchTerm; }
    QList<QPointF> points() const;
    QString toString() const;

private:
    QList<int> m_corners;
    std::optional<int> m_id;
    QString m_searchTerm;
};

// One navigator picture with its labels; where labels overlap, the first listed wins.
class NavigatorViewImage final {
public:
    NavigatorViewImage(int imageId, QString imageName, QSize imageSize, QList<NavigatorViewImagePoint> regions);
    int imageId() const { return m_imageId; }
    const QString &imageName() const { return m_imageName; }
    const QString &imagePath() const { return m_imagePath; }
    QSize imageSize() const { return m_imageSize; }
    const QList<NavigatorViewImagePoint> &regions() const { return m_regions; }
    // "Skeletal System"; none for the overview.
    std::optional<QString> title() const;

private:
    int m_imageId;
    QString m_imageName;
    QString m_imagePath;
    QSize m_imageSize;
    QList<NavigatorViewImagePoint> m_regions;
};

// The pictures in page order: the overview, then one per body system.
const QList<NavigatorViewImage> &navigatorViewImages();

} // namespace qly
