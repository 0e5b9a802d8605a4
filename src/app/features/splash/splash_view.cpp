// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "splash_view.h"
#include "app/shared/views/app_logo.h"
#include "app/utils/theme.h"

#include <QVBoxLayout>

namespace qly {

SplashView::SplashView(AssetLoader &assets, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("splash"));
    setLayoutDirection(Qt::LeftToRight);
    setAutoFillBackground(true);
    setPalette(AppTheme::palette());
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new AppLogo(assets, 150, this), 0, Qt::AlignCenter);
}

} // namespace qly
