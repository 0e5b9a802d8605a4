// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "workspace_slots.h"
#include "app/features/bookmarks/bookmarks_view.h"
#include "app/features/browse/browse_view.h"
#include "app/features/help/help_view.h"
#include "app/features/index/index_view.h"
#include "app/features/marks/marks_view.h"
#include "app/features/navigator/navigator_view.h"
#include "app/features/notes/notes_view.h"
#include "app/features/search/search_view.h"
#include "app/features/settings/settings_view.h"
#include "app/features/updates/updates_service.h"
#include "app/features/updates/updates_view.h"

namespace qly {

const Provider<WorkspaceSlots> workspaceSlotsProvider{
    QStringLiteral("workspaceSlotsProvider"), [](Ref &) {
        auto slots = std::make_shared<WorkspaceSlots>();
        slots->panels[SidePanelId::browse] = [](ProviderContainer container) -> QWidget * {
            return new BrowseView(container);
        };
        slots->panels[SidePanelId::search] = [](ProviderContainer container) -> QWidget * {
            return new SearchView(container);
        };
        slots->panels[SidePanelId::index] = [](ProviderContainer container) -> QWidget * {
            return new IndexView(container);
        };
        slots->panels[SidePanelId::bookmarks] = [](ProviderContainer container) -> QWidget * {
            return new BookmarksView(container);
        };
        slots->panels[SidePanelId::notes] = [](ProviderContainer container) -> QWidget * {
            return new NotesAndMarksPanel(container);
        };
        slots->panels[SidePanelId::updates] = [](ProviderContainer container) -> QWidget * {
            return new UpdatesView(container);
        };
        slots->panels[SidePanelId::settings] = [](ProviderContainer container) -> QWidget * {
            return new SettingsView(container);
        };
        slots->versionLabel = [](ProviderContainer container) -> QWidget * { return new PackageInfoLabel(container); };
        slots->userManual = [](ProviderContainer container) -> QWidget * {
            // With its page on the desktop.
            return new HelpManualView(container);
        };
        slots->updatesCount = [](ProviderContainer container, WorkspaceSlots::CountListener listener) {
            return container.listen(
                updatesCountProvider,
                [listener](const AsyncValue<std::optional<int>> &count) {
                    // A badge only for a number; none while loading or failed.
                    listener(count.hasValue() ? count.value() : std::nullopt);
                },
                true);
        };
        slots->notesHeader = [](ProviderContainer container) -> QWidget * { return new NotesSidebarHeader(container); };
        slots->notes = [](ProviderContainer container, qint64 topic) -> QWidget * {
            return new NotesList(container, topic);
        };
        slots->notesEntry = [](ProviderContainer container, qint64 topic) -> QWidget * {
            return new NotesAddView(container, topic);
        };
        slots->navigatorPage = [](ProviderContainer container) -> QWidget * { return new NavigatorView(container); };
        return slots;
    }};

} // namespace qly
