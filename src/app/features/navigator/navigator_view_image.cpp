// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "navigator_view_image.h"
#include "navigator_data.h"

#include <QStringList>

namespace qly {

QList<QPointF> NavigatorViewImagePoint::points() const
{
    QList<QPointF> result;
    for (qsizetype i = 0; i + 1 < m_corners.size(); i += 2)
        result.append(QPointF(m_corners.at(i), m_corners.at(i + 1)));
    return result;
}

QString NavigatorViewImagePoint::toString() const
{
    QStringList points;
    for (const QPointF &p : this->points())
        points << QStringLiteral("Offset(%1, %2)").arg(p.x()).arg(p.y());
    return QStringLiteral("NavigatorViewImagePoint(points: [%1], id: %2, searchTerm: %3)")
        .arg(points.join(QStringLiteral(", ")), m_id ? QString::number(*m_id) : QStringLiteral("null"), m_searchTerm);
}

NavigatorViewImage::NavigatorViewImage(int imageId, QString imageName, QSize imageSize,
                                       QList<NavigatorViewImagePoint> regions)
    : m_imageId(imageId), m_imageName(std::move(imageName)),
      m_imagePath(QStringLiteral("assets/navigator_images/") + m_imageName.toLower() + QStringLiteral(".png")),
      m_imageSize(imageSize), m_regions(std::move(regions))
{
}

std::optional<QString> NavigatorViewImage::title() const
{
    if (m_imageId == 0 || m_imageName.isEmpty())
        return std::nullopt;
    return m_imageName.left(1).toUpper() + m_imageName.mid(1) + QStringLiteral(" System");
}

const QList<NavigatorViewImage> &navigatorViewImages()
{
    static const QList<NavigatorViewImage> images = [] {
        QList<NavigatorViewImage> made;
        for (const navigator_data::Picture &picture : navigator_data::pictures) {
            QList<NavigatorViewImagePoint> regions;
            for (const navigator_data::Region &region : picture.regions)
                regions.append(NavigatorViewImagePoint(QList<int>(region.corners.begin(), region.corners.end()),
                                                       region.id, QString::fromUtf8(region.searchTerm)));
            made.append(NavigatorViewImage(picture.imageId, QString::fromLatin1(picture.imageName),
                                           QSize(picture.width, picture.height), regions));
        }
        return made;
    }();
    return images;
}

} // namespace qly
