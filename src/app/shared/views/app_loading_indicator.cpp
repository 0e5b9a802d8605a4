// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app_loading_indicator.h"
#include "circular_progress_indicator.h"

#include <QVBoxLayout>

namespace qly {

AppLoadingIndicator::AppLoadingIndicator(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->addWidget(new CircularProgressIndicator(36, 4, this), 0, Qt::AlignCenter);
}

} // namespace qly
