// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "providers/provider.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace qly {

class SearchList;
class SearchListController;

// A SearchList of the provider's current controller. A content update makes the controller
// afresh; the list is then made again for the new one, which goes on with the reader's query.
class FollowedSearchList final : public QWidget {
    Q_OBJECT
public:
    FollowedSearchList(ProviderContainer container, const Provider<SearchListController> &provider,
                       QWidget *parent = nullptr);
    // The list of the current controller.
    SearchList *list() const { return m_list; }

private:
    void follow(const std::shared_ptr<SearchListController> &controller);

    ProviderContainer m_container;
    QPointer<SearchList> m_list;
    std::shared_ptr<SearchListController> m_controller;
    Subscription m_controllerWatch;
};

} // namespace qly
