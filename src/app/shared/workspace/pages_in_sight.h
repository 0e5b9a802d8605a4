// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "providers/provider.h"

#include <vector>

namespace qly {

// What the keyboard and the menus ask of the page the reader is looking at.
class PageCommands {
public:
    virtual ~PageCommands() = default;
    // Opens the find bar over the page (or puts the cursor back in its field).
    virtual void openFind() = 0;
    // The next (or previous) match of the open find bar; opens the bar when it is closed.
    virtual void findAgain(bool backwards) = 0;
    // Copies the page's selection, as a copy key on the page does.
    virtual void copySelection() = 0;
    // Prints what the page shows through the program's print preview; false when the page has
    // nothing to print (a dialog's page).
    virtual bool print() = 0;
};

// The pages in sight, the one shown last on top: a page joins when it is shown and leaves when
// it is hidden or goes. Runs on the UI thread only.
class PagesInSight final {
public:
    void shown(PageCommands *page);
    void hidden(PageCommands *page);
    // The page shown last that is still in sight, if any.
    PageCommands *current() const { return m_pages.empty() ? nullptr : m_pages.back(); }

private:
    std::vector<PageCommands *> m_pages;
};

extern const Provider<PagesInSight> pagesInSightProvider;

} // namespace qly
