// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "pages_in_sight.h"

#include <algorithm>

namespace qly {

void PagesInSight::shown(PageCommands *page)
{
    std::erase(m_pages, page);
    m_pages.push_back(page);
}

void PagesInSight::hidden(PageCommands *page)
{
    std::erase(m_pages, page);
}

const Provider<PagesInSight> pagesInSightProvider{QStringLiteral("pagesInSightProvider"),
                                                  [](Ref &) { return std::make_shared<PagesInSight>(); }};

} // namespace qly
