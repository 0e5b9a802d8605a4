// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "updates_controller.h"
#include "app/utils/event_bus.h"
#include "app/utils/logger.h"

namespace qly {

const Provider<UpdatesController> updatesControllerProvider{
    QStringLiteral("updatesControllerProvider"), [](Ref &ref) {
        return std::make_shared<UpdatesController>(ref.read(updatesServiceProvider), ref.read(eventBusProvider));
    }};

// Hands runAsync's task straight on (compiler: temporaries, see providers/task.h).
QCoro::Task<> UpdatesController::downloadUpdates()
{
    return runAsync(
        // The controller itself is not captured: only what outlives any suspension.
        [service = m_service, bus = m_bus](Progress progress, Message message) -> QCoro::Task<> {
            message->setValue(QStringLiteral("Downloading updates..."));
            UpdateSet update = co_await service->downloadUpdates();
            if (update.statements.isEmpty()) {
                // Still applied: the key may move on, and the lists are told.
                QCoro::Task<QStringList> keyOnly = service->applyUpdates(std::move(update), {});
                co_await std::move(keyOnly);
                bus->emit(NavigationEvent::snackBar(AppSnackbar::text(QStringLiteral("Everything is up to date"))));
                co_return;
            }
            message->setValue(QStringLiteral("Applying updates..."));
            std::function<void(int, int)> report = [progress](int position, int total) {
                const double fraction = total > 0 ? double(position) / double(total) : 0.0;
                progress->setValue(fraction);
                logInfo(QStringLiteral("Progress: ") + QString::number(fraction));
            };
            // Made before it is awaited (compiler: temporaries).
            QCoro::Task<QStringList> applying = service->applyUpdates(std::move(update), std::move(report));
            const QStringList notices = co_await std::move(applying);
            bus->emit(NavigationEvent::snackBar(
                AppSnackbar::text(QStringLiteral("Updates have been downloaded successfully"))));
            // Then, once, what became of the reader's marks.
            for (const QString &notice : notices)
                bus->emit(NavigationEvent::snackBar(AppSnackbar::text(notice)));
        },
        QStringLiteral("downloadUpdates"));
}

} // namespace qly
