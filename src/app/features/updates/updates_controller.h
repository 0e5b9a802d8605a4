// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "updates_service.h"
#include "app/utils/navigation.h"
#include "providers/provider.h"
#include "providers/task.h"

#include <memory>

namespace qly {

class EventBus;

// Downloads and applies the waiting updates under the loading overlay.
class UpdatesController final : public NavigationController {
public:
    UpdatesController(std::shared_ptr<UpdatesService> service, std::shared_ptr<EventBus> bus)
        : m_service(std::move(service)), m_bus(std::move(bus))
    {
    }
    // Downloads and applies what waits; with nothing waiting the reader hears "Everything is up to
    // date" instead of a download that brought nothing.
    QCoro::Task<> downloadUpdates();

protected:
    std::shared_ptr<EventBus> eventBus() const override { return m_bus; }
    QString controllerName() const override { return QStringLiteral("UpdatesController"); }

private:
    std::shared_ptr<UpdatesService> m_service;
    std::shared_ptr<EventBus> m_bus;
};

extern const Provider<UpdatesController> updatesControllerProvider;

} // namespace qly
