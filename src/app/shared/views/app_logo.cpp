// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app_logo.h"
#include "app/shared/services/asset_loader.h"
#include "app/utils/exception.h"
#include "app/utils/logger.h"

#include <QPainter>

namespace qly {

AppLogo::AppLogo(AssetLoader &assets, int size, QWidget *parent) : QWidget(parent)
{
    setFixedSize(size, size);
    try {
        m_image.loadFromData(assets.loadNow(QStringLiteral("assets/logo.png")));
    } catch (const AppException &e) {
        logWarning(e.message());
    }
}

void AppLogo::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize scaled = m_image.size().scaled(size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), scaled);
    target.moveCenter(rect().center());
    painter.drawPixmap(target, m_image);
}

} // namespace qly
