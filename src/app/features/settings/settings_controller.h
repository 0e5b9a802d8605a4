// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "settings_service.h"
#include "app/utils/navigation.h"
#include "providers/provider.h"
#include "providers/task.h"

#include <memory>

namespace qly {

class EventBus;

// Sends the reader's feedback to the publisher.
class SettingsController final : public NavigationController {
public:
    SettingsController(std::shared_ptr<SettingsService> service, std::shared_ptr<EventBus> bus)
        : m_service(std::move(service)), m_bus(std::move(bus))
    {
    }
    // Sends under the overlay, then "Message sent successfully. We will get back to you very soon";
    // a failure is shown and passed on.
    QCoro::Task<> sendFeedback(QString message);

protected:
    std::shared_ptr<EventBus> eventBus() const override { return m_bus; }
    QString controllerName() const override { return QStringLiteral("SettingsController"); }

private:
    std::shared_ptr<SettingsService> m_service;
    std::shared_ptr<EventBus> m_bus;
};

extern const Provider<SettingsController> settingsControllerProvider;

} // namespace qly
