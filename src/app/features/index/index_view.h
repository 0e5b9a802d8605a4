// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "providers/provider.h"

#include <QWidget>

namespace qly {

class FollowedSearchList;
class SearchList;

// The "Index" panel: every title and synonym, by letter, filtered by how they begin.
class IndexView final : public QWidget {
    Q_OBJECT
public:
    explicit IndexView(ProviderContainer container, QWidget *parent = nullptr);
    // The list of the current controller (made again after a content update).
    SearchList *list() const;

private:
    FollowedSearchList *m_follow;
};

} // namespace qly
