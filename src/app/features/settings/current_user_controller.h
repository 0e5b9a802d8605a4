// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "user_service.h"
#include "app/utils/navigation.h"
#include "providers/provider.h"
#include "providers/state_notifier.h"
#include "providers/task.h"

#include <memory>
#include <optional>

namespace qly {

class EventBus;

// The current profile for the whole run.
class CurrentUserController final : public StateNotifier<std::optional<User>>,
                                    public NavigationController,
                                    public std::enable_shared_from_this<CurrentUserController> {
public:
    CurrentUserController(std::shared_ptr<UserService> service, std::shared_ptr<EventBus> bus)
        : StateNotifier(std::nullopt), m_service(std::move(service)), m_bus(std::move(bus))
    {
    }

    // Once, at start-up: the stored profile becomes the current one.
    QCoro::Task<> init();
    // Stores and shows the changed profile ("Information updated successfully"); a value given
    // as nothing keeps the old one.
    QCoro::Task<> updateUser(std::optional<QString> email, std::optional<QString> firstName,
                             std::optional<QString> lastName);

protected:
    std::shared_ptr<EventBus> eventBus() const override { return m_bus; }
    QString controllerName() const override { return QStringLiteral("CurrentUserController"); }

private:
    void setUser(std::optional<User> user) { setState(std::move(user)); }

    std::shared_ptr<UserService> m_service;
    std::shared_ptr<EventBus> m_bus;
};

extern const Provider<CurrentUserController> currentUserControllerProvider;
// The current profile, or nothing; follows the controller.
extern const Provider<std::optional<User>> currentUserProvider;

} // namespace qly
