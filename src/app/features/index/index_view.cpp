// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "index_view.h"
#include "app/features/search_list/followed_search_list.h"
#include "app/features/search_list/search_list.h"
#include "app/features/search_list/search_list_controller.h"

#include <QVBoxLayout>

namespace qly {

IndexView::IndexView(ProviderContainer container, QWidget *parent)
    : QWidget(parent), m_follow(new FollowedSearchList(container, indexControllerProvider, this))
{
    setObjectName(QStringLiteral("indexView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_follow);
    setFocusProxy(m_follow); // choosing the panel puts the cursor in its field
}

SearchList *IndexView::list() const
{
    return m_follow->list();
}

} // namespace qly
