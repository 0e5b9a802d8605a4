// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "search_view.h"
#include "app/features/search_list/followed_search_list.h"
#include "app/features/search_list/search_list.h"
#include "app/features/search_list/search_list_controller.h"

#include <QVBoxLayout>

namespace qly {

SearchView::SearchView(ProviderContainer container, QWidget *parent)
    : QWidget(parent), m_follow(new FollowedSearchList(container, searchControllerProvider, this))
{
    setObjectName(QStringLiteral("searchView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_follow);
    setFocusProxy(m_follow); // choosing the panel puts the cursor in its field
}

SearchList *SearchView::list() const
{
    return m_follow->list();
}

} // namespace qly
