// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "hotkeys_actions_intents.h"
#include "app/shared/services/reader_settings.h"
#include "app/shared/workspace/pages_in_sight.h"

#include <algorithm>
#include "app/features/bookmarks/bookmarks_controller.h"
#include "app/shared/workspace/workspace.h"

#include <QKeySequence>

namespace qly {

QList<ShortcutEntry> globalShortcutsMap()
{
    return {
        {{Qt::Key_Meta, Qt::Key_W}, typeid(CloseTopicTabIntent)},
        {{Qt::Key_Meta, Qt::Key_Left}, typeid(BackTopicTabIntent)},
        {{Qt::Key_Meta, Qt::Key_Right}, typeid(ForwardTopicTabIntent)},
        {{Qt::Key_Meta, Qt::Key_B}, typeid(BookmarkTopicTabIntent)},
        {{Qt::Key_Control, Qt::Key_W}, typeid(CloseTopicTabIntent)},
        {{Qt::Key_Alt, Qt::Key_Left}, typeid(BackTopicTabIntent)},
        {{Qt::Key_Alt, Qt::Key_Right}, typeid(ForwardTopicTabIntent)},
        {{Qt::Key_Control, Qt::Key_B}, typeid(BookmarkTopicTabIntent)},
        {{Qt::Key_Meta, Qt::Key_K}, typeid(FocusSearchIntent)},
        {{Qt::Key_Control, Qt::Key_K}, typeid(FocusSearchIntent)},
        {{Qt::Key_Control, Qt::Key_Tab}, typeid(NextTabIntent)},
        {{Qt::Key_Control, Qt::Key_PageDown}, typeid(NextTabIntent)},
        {{Qt::Key_Control, Qt::Key_Shift, Qt::Key_Backtab}, typeid(PreviousTabIntent)},
        {{Qt::Key_Control, Qt::Key_PageUp}, typeid(PreviousTabIntent)},
        {{Qt::Key_Control, Qt::Key_F}, typeid(FindInPageIntent)},
        {{Qt::Key_F3}, typeid(FindNextIntent)},
        {{Qt::Key_Shift, Qt::Key_F3}, typeid(FindPreviousIntent)},
        {{Qt::Key_Control, Qt::Key_Plus}, typeid(TextLargerIntent)},
        {{Qt::Key_Control, Qt::Key_Equal}, typeid(TextLargerIntent)},
        {{Qt::Key_Control, Qt::Key_Minus}, typeid(TextSmallerIntent)},
        {{Qt::Key_Control, Qt::Key_0}, typeid(TextNormalIntent)},
        {{Qt::Key_Control, Qt::Key_P}, typeid(PrintIntent)},
        {{Qt::Key_Control, Qt::Key_Shift, Qt::Key_T}, typeid(ReopenClosedTabIntent)},
    };
}

QList<ShortcutEntry> helpShortcutsMap(bool macos)
{
    QList<ShortcutEntry> entries = globalShortcutsMap();
    // The command key is a Mac's: elsewhere the help lists the desktop's own keys only.
    if (!macos)
        entries.removeIf([](const ShortcutEntry &entry) { return entry.keys.contains(Qt::Key_Meta); });
    return entries;
}

QList<std::pair<QKeyCombination, std::type_index>> globalShortcuts()
{
    QList<std::pair<QKeyCombination, std::type_index>> result;
    for (const ShortcutEntry &entry : globalShortcutsMap()) {
        Qt::KeyboardModifiers modifiers;
        Qt::Key key = Qt::Key_unknown;
        for (Qt::Key k : entry.keys) {
            if (k == Qt::Key_Meta)
                modifiers |= Qt::MetaModifier;
            else if (k == Qt::Key_Control)
                modifiers |= Qt::ControlModifier;
            else if (k == Qt::Key_Alt)
                modifiers |= Qt::AltModifier;
            else if (k == Qt::Key_Shift)
                modifiers |= Qt::ShiftModifier;
            else
                key = k;
        }
        result.append({QKeyCombination(modifiers, key), entry.intent});
        // "+" is a shifted key on most layouts: Ctrl+plus comes with Shift held.
        if (key == Qt::Key_Plus && !modifiers.testFlag(Qt::ShiftModifier))
            result.append({QKeyCombination(modifiers | Qt::ShiftModifier, key), entry.intent});
    }
    return result;
}

QString intentLabel(std::type_index intent)
{
    if (intent == typeid(FocusSearchIntent))
        return QStringLiteral("Search");
    if (intent == typeid(NextTabIntent))
        return QStringLiteral("Next tab");
    if (intent == typeid(PreviousTabIntent))
        return QStringLiteral("Previous tab");
    if (intent == typeid(FindInPageIntent))
        return QStringLiteral("Find in page");
    if (intent == typeid(FindNextIntent))
        return QStringLiteral("Next match");
    if (intent == typeid(FindPreviousIntent))
        return QStringLiteral("Previous match");
    if (intent == typeid(TextLargerIntent))
        return QStringLiteral("Larger text");
    if (intent == typeid(TextSmallerIntent))
        return QStringLiteral("Smaller text");
    if (intent == typeid(TextNormalIntent))
        return QStringLiteral("Normal text size");
    if (intent == typeid(PrintIntent))
        return QStringLiteral("Print");
    if (intent == typeid(BookmarkTopicTabIntent))
        return QStringLiteral("Bookmark tab");
    if (intent == typeid(ReopenClosedTabIntent))
        return QStringLiteral("Reopen closed tab");
    if (intent == typeid(ForwardTopicTabIntent))
        return QStringLiteral("Forward (the next topic in the tab)");
    if (intent == typeid(BackTopicTabIntent))
        return QStringLiteral("Back (the previous topic in the tab)");
    return QStringLiteral("Close tab");
}

QString keyboardSpecialKey(Qt::Key key)
{
    static const std::map<Qt::Key, const char *> labels{
        {Qt::Key_Control, "CTRL"},
        {Qt::Key_Shift, "SHIFT"},
        {Qt::Key_Alt, "ALT"},
        {Qt::Key_Meta, "CMD"},
        {Qt::Key_Tab, "TAB"},
        {Qt::Key_Backtab, "TAB"},
        {Qt::Key_Return, "ENTER"},
        {Qt::Key_Enter, "ENTER"},
        {Qt::Key_Backspace, "BACKSPACE"},
        {Qt::Key_Escape, "ESC"},
        {Qt::Key_Space, "SPACE"},
        {Qt::Key_Left, "\u2190"},
        {Qt::Key_Right, "\u2192"},
        {Qt::Key_Up, "\u2191"},
        {Qt::Key_Down, "\u2193"},
        {Qt::Key_PageUp, "PAGE UP"},
        {Qt::Key_PageDown, "PAGE DOWN"},
        {Qt::Key_End, "END"},
        {Qt::Key_Home, "HOME"},
        {Qt::Key_Insert, "INSERT"},
        {Qt::Key_Delete, "DELETE"},
    };
    if (auto it = labels.find(key); it != labels.end())
        return QString::fromUtf8(it->second);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    return {};
}

QString keyLabel(Qt::Key key)
{
    const QString special = keyboardSpecialKey(key);
    return special.isEmpty() ? QKeySequence(key).toString() : special;
}

namespace {

// Close, back and forward: one operation of the workspace each.
class WorkspaceAction : public KeyAction {
public:
    WorkspaceAction(std::shared_ptr<Workspace> workspace, void (Workspace::*operation)())
        : m_workspace(std::move(workspace)), m_operation(operation)
    {
    }
    void invoke() override { (m_workspace.get()->*m_operation)(); }

private:
    std::shared_ptr<Workspace> m_workspace;
    void (Workspace::*m_operation)();
};

class CloseTopicTabAction final : public WorkspaceAction {
public:
    explicit CloseTopicTabAction(std::shared_ptr<Workspace> workspace)
        : WorkspaceAction(std::move(workspace), &Workspace::closeCurrentTab)
    {
    }
};

class ReopenClosedTabAction final : public WorkspaceAction {
public:
    explicit ReopenClosedTabAction(std::shared_ptr<Workspace> workspace)
        : WorkspaceAction(std::move(workspace), &Workspace::reopenClosedTab)
    {
    }
};

class BackTopicTabAction final : public WorkspaceAction {
public:
    explicit BackTopicTabAction(std::shared_ptr<Workspace> workspace)
        : WorkspaceAction(std::move(workspace), &Workspace::openedTopicGoBack)
    {
    }
};

class ForwardTopicTabAction final : public WorkspaceAction {
public:
    explicit ForwardTopicTabAction(std::shared_ptr<Workspace> workspace)
        : WorkspaceAction(std::move(workspace), &Workspace::openedTopicGoForward)
    {
    }
};

// Selects Search in the side menu; the side bar then puts the cursor in its field.
class FocusSearchAction final : public KeyAction {
public:
    explicit FocusSearchAction(std::shared_ptr<Workspace> workspace) : m_workspace(std::move(workspace)) {}
    void invoke() override { m_workspace->onDestinationSelected(sidePanelIndex(SidePanelId::search)); }

private:
    std::shared_ptr<Workspace> m_workspace;
};

class BookmarkTopicTabAction final : public KeyAction {
public:
    explicit BookmarkTopicTabAction(ProviderContainer container)
        : m_bookmarksAlive(container.listen(bookmarksControllerProvider, [](const auto &) {})),
          m_workspaceAlive(container.listen(workspaceProvider, [](const auto &) {})),
          m_bookmarks(container.read(bookmarksControllerProvider)), m_workspace(container.read(workspaceProvider))
    {
    }
    void invoke() override
    {
        if (const auto topic = m_workspace->workspaceState().selectedTopic)
            m_bookmarks->addOrRemoveBookmark(*topic);
    }

private:
    Subscription m_bookmarksAlive;
    Subscription m_workspaceAlive;
    std::shared_ptr<BookmarksController> m_bookmarks;
    std::shared_ptr<Workspace> m_workspace;
};

class NextTabAction final : public WorkspaceAction {
public:
    explicit NextTabAction(std::shared_ptr<Workspace> workspace)
        : WorkspaceAction(std::move(workspace), &Workspace::nextTab)
    {
    }
};

class PreviousTabAction final : public WorkspaceAction {
public:
    explicit PreviousTabAction(std::shared_ptr<Workspace> workspace)
        : WorkspaceAction(std::move(workspace), &Workspace::previousTab)
    {
    }
};

// Acts on the page in sight, if there is one.
class PageAction final : public KeyAction {
public:
    PageAction(std::shared_ptr<PagesInSight> pages, std::function<void(PageCommands &)> command)
        : m_pages(std::move(pages)), m_command(std::move(command))
    {
    }
    void invoke() override
    {
        if (PageCommands *page = m_pages->current())
            m_command(*page);
    }

private:
    std::shared_ptr<PagesInSight> m_pages;
    std::function<void(PageCommands &)> m_command;
};

// A step of the text size of every page.
class TextSizeAction final : public KeyAction {
public:
    TextSizeAction(std::shared_ptr<ReaderSettings> settings, int direction)
        : m_settings(std::move(settings)), m_direction(direction)
    {
    }
    void invoke() override { m_settings->stepTextSize(m_direction); }

private:
    std::shared_ptr<ReaderSettings> m_settings;
    int m_direction;
};

} // namespace

KeyActions globalKeyActions(ProviderContainer container)
{
    auto workspace = container.read(workspaceProvider);
    auto pages = container.read(pagesInSightProvider);
    auto settings = container.read(readerSettingsProvider);
    return {
        {typeid(CloseTopicTabIntent), std::make_shared<CloseTopicTabAction>(workspace)},
        {typeid(ReopenClosedTabIntent), std::make_shared<ReopenClosedTabAction>(workspace)},
        {typeid(BackTopicTabIntent), std::make_shared<BackTopicTabAction>(workspace)},
        {typeid(ForwardTopicTabIntent), std::make_shared<ForwardTopicTabAction>(workspace)},
        {typeid(BookmarkTopicTabIntent), std::make_shared<BookmarkTopicTabAction>(container)},
        {typeid(FocusSearchIntent), std::make_shared<FocusSearchAction>(workspace)},
        {typeid(NextTabIntent), std::make_shared<NextTabAction>(workspace)},
        {typeid(PreviousTabIntent), std::make_shared<PreviousTabAction>(workspace)},
        {typeid(FindInPageIntent), std::make_shared<PageAction>(pages, [](PageCommands &page) { page.openFind(); })},
        {typeid(FindNextIntent), std::make_shared<PageAction>(pages, [](PageCommands &page) { page.findAgain(false); })},
        {typeid(FindPreviousIntent),
         std::make_shared<PageAction>(pages, [](PageCommands &page) { page.findAgain(true); })},
        {typeid(TextLargerIntent), std::make_shared<TextSizeAction>(settings, 1)},
        {typeid(TextSmallerIntent), std::make_shared<TextSizeAction>(settings, -1)},
        {typeid(TextNormalIntent), std::make_shared<TextSizeAction>(settings, 0)},
        {typeid(PrintIntent), std::make_shared<PageAction>(pages, [](PageCommands &page) { page.print(); })},
    };
}

} // namespace qly
