// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "followed_search_list.h"
#include "search_list.h"
#include "search_list_controller.h"
#include "app/shared/views/textfield.h"

#include <QApplication>
#include <QVBoxLayout>

namespace qly {

FollowedSearchList::FollowedSearchList(ProviderContainer container, const Provider<SearchListController> &provider,
                                       QWidget *parent)
    : QWidget(parent), m_container(std::move(container))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    follow(m_container.read(provider));
    m_controllerWatch = m_container.listen(
        provider, [this](const std::shared_ptr<SearchListController> &controller) { follow(controller); });
}

void FollowedSearchList::follow(const std::shared_ptr<SearchListController> &controller)
{
    if (!controller || controller == m_controller)
        return;
    m_controller = controller;
    QString query;
    bool focused = false;
    if (m_list) {
        query = m_list->field()->text();
        focused = m_list->isAncestorOf(QApplication::focusWidget());
        // Not deleted here: this may run inside a call that the old list made.
        m_list->hide();
        m_list->deleteLater();
    }
    // The reader's query goes on over the updated content, unless the new controller was given
    // that one already.
    const std::optional<QString> asked = controller->state().query();
    if (!query.trimmed().isEmpty() && (!asked || asked->trimmed() != query.trimmed()))
        controller->queryChanged(query, true);
    m_list = new SearchList(m_container, controller, this);
    layout()->addWidget(m_list);
    setFocusProxy(m_list);
    if (focused)
        m_list->setFocus();
}

} // namespace qly
