// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "providers/provider.h"

#include <QWidget>

namespace qly {

class FollowedSearchList;
class SearchList;

// The "Search" panel: topics whose title is the query or whose text contains it.
class SearchView final : public QWidget {
    Q_OBJECT
public:
    explicit SearchView(ProviderContainer container, QWidget *parent = nullptr);
    // The list of the current controller (made again after a content update).
    SearchList *list() const;

private:
    FollowedSearchList *m_follow;
};

} // namespace qly
