// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app_view.h"
#include "app.h"
#include "app/shared/services/asset_loader.h"

#include <QTimer>
#include <QVBoxLayout>

namespace qly {

AppView::AppView(QWidget *parent) : QWidget(parent), m_assetDirectory(AssetLoader::defaultDirectory())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void AppView::setRoot(QWidget *root)
{
    if (m_root == root)
        return;
    if (m_root) {
        layout()->removeWidget(m_root);
        m_root->hide();
        m_root->deleteLater();
    }
    m_root = root;
    if (!root)
        return;
    layout()->addWidget(root);
    root->show();
    if (!root->windowTitle().isEmpty())
        window()->setWindowTitle(root->windowTitle());
}

void AppView::start()
{
    QTimer::singleShot(0, this, [this] { appMain(*this); });
}

} // namespace qly
