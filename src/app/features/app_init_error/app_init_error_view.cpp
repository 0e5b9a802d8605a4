// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app_init_error_view.h"
#include "app/shared/views/route_stack.h"
#include "app/utils/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qly {

AppInitErrorView::AppInitErrorView(const QString &message, std::shared_ptr<RouteStackKey> routeStackKey, QWidget *parent)
    : QWidget(parent), m_message(message), m_routeStack(new RouteStack(this))
{
    setWindowTitle(QStringLiteral("Quillory"));
    setPalette(AppTheme::palette());
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_routeStack);
    if (routeStackKey)
        routeStackKey->routeStack = m_routeStack;

    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    auto *label = new QLabel(message, page);
    label->setObjectName(QStringLiteral("initErrorMessage"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setFont(AppTheme::font(12));
    pageLayout->setContentsMargins(32, 32, 32, 32);
    pageLayout->addStretch();
    pageLayout->addWidget(label);
    pageLayout->addStretch();
    m_routeStack->setHome(page);
}

} // namespace qly
