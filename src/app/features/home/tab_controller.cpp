// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "tab_controller.h"

#include <algorithm>

namespace qly {

TabController::TabController(int length, int initialIndex, QObject *parent)
    : QObject(parent), m_length(std::max(1, length)), m_index(std::clamp(initialIndex, 0, m_length - 1))
{
}

void TabController::animateTo(int index)
{
    if (index < 0 || index >= m_length || index == m_index)
        return;
    m_index = index;
    Q_EMIT indexChanged(index);
}

} // namespace qly
