// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "providers/provider.h"

#include <QKeyCombination>
#include <QList>
#include <QString>

#include <map>
#include <memory>
#include <typeindex>

namespace qly {

// Named requests the keyboard and the mouse's extra buttons make of the workspace.
struct NamedIntent {
    virtual ~NamedIntent() = default;
};
struct CloseTopicTabIntent final : NamedIntent {};
struct ReopenClosedTabIntent final : NamedIntent {};
struct BackTopicTabIntent final : NamedIntent {};
struct ForwardTopicTabIntent final : NamedIntent {};
struct BookmarkTopicTabIntent final : NamedIntent {};
struct FocusSearchIntent final : NamedIntent {};
struct NextTabIntent final : NamedIntent {};
struct PreviousTabIntent final : NamedIntent {};
struct FindInPageIntent final : NamedIntent {};
struct FindNextIntent final : NamedIntent {};
struct FindPreviousIntent final : NamedIntent {};
struct TextLargerIntent final : NamedIntent {};
struct TextSmallerIntent final : NamedIntent {};
struct TextNormalIntent final : NamedIntent {};
struct PrintIntent final : NamedIntent {};

// One binding: the keys held together (modifiers first) and the intent they ask for.
struct ShortcutEntry {
    QList<Qt::Key> keys;
    std::type_index intent;
};

// Meta+W, Meta+Left, Meta+Right, Meta+B, then the same intents on the keys a Linux desktop keeps
// free (its Super key is Meta): Ctrl+W, Alt+Left, Alt+Right, Ctrl+B; and Ctrl+K (Meta+K) for the
// search field. ("/" also focuses search where no field takes it.) Then the reader's usual keys:
// Ctrl+Tab, Ctrl+Page Down and Ctrl+Shift+Tab, Ctrl+Page Up between the pages; Ctrl+F, F3 and
// Shift+F3 to find in the page; Ctrl+plus (or Ctrl+=), Ctrl+minus and Ctrl+0 for the text size;
// Ctrl+Shift+T brings back the tab closed last.
QList<ShortcutEntry> globalShortcutsMap();
// The bindings as the help lists them: where the desktop is not macOS, an intent's Ctrl and Alt
// keys before its Meta ones.
QList<ShortcutEntry> helpShortcutsMap(bool macos);
// The bindings as key combinations for the window's shortcuts.
QList<std::pair<QKeyCombination, std::type_index>> globalShortcuts();
// The help's text for an intent ("Close tab", ...).
QString intentLabel(std::type_index intent);
// The label of a key in the help ("CMD", "←"); none for keys that show their own label.
QString keyboardSpecialKey(Qt::Key key);
// The key's label as the help shows it.
QString keyLabel(Qt::Key key);

// Carries out one intent. Every action is enabled at all times.
class KeyAction {
public:
    virtual ~KeyAction() = default;
    virtual void invoke() = 0;
};

using KeyActions = std::map<std::type_index, std::shared_ptr<KeyAction>>;
// The action of each intent, acting on the workspace and the bookmarks of `container`. The
// bookmark action keeps both controllers alive for as long as the table lives.
KeyActions globalKeyActions(ProviderContainer container);

} // namespace qly
