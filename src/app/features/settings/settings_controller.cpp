// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "settings_controller.h"
#include "app/utils/event_bus.h"

namespace qly {

// Hands runAsync's task straight on (compiler: temporaries, see providers/task.h).
QCoro::Task<> SettingsController::sendFeedback(QString message)
{
    return runAsync(
        // The controller is made again when the profile changes: the action keeps what it needs.
        [service = m_service, bus = m_bus, message](Progress, Message) -> QCoro::Task<> {
            co_await service->sendFeedback(message);
            bus->emit(NavigationEvent::snackBar(
                AppSnackbar::text(QStringLiteral("Message sent successfully. We will get back to you very soon"))));
        },
        QStringLiteral("sendFeedback"));
}

const Provider<SettingsController> settingsControllerProvider{
    QStringLiteral("settingsControllerProvider"), [](Ref &ref) {
        return std::make_shared<SettingsController>(ref.watch(settingsServiceProvider), ref.read(eventBusProvider));
    }};

} // namespace qly
