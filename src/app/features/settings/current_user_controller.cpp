// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "current_user_controller.h"
#include "app/utils/event_bus.h"

namespace qly {

QCoro::Task<> CurrentUserController::init()
{
    std::weak_ptr<CurrentUserController> alive = weak_from_this();
    auto service = m_service;
    std::optional<User> stored = co_await service->getInitialUser();
    auto self = alive.lock();
    if (self && stored)
        self->setUser(std::move(stored));
}

// Hands runAsync's task straight on (compiler: temporaries, see providers/task.h).
QCoro::Task<> CurrentUserController::updateUser(std::optional<QString> email, std::optional<QString> firstName,
                                                std::optional<QString> lastName)
{
    return runAsync(
        [alive = weak_from_this(), service = m_service, email, firstName, lastName](Progress, Message) -> QCoro::Task<> {
            auto before = alive.lock();
            if (!before)
                co_return;
            const User next = before->state().value_or(User()).copyWith(firstName, lastName, email);
            before.reset(); // not held across the write: the controller may go meanwhile
            co_await service->storeUser(next);
            if (auto self = alive.lock()) {
                self->setUser(next);
                self->showSnackbar(QStringLiteral("Information updated successfully"));
            }
        },
        QStringLiteral("updateUser"));
}

const Provider<CurrentUserController> currentUserControllerProvider{
    QStringLiteral("currentUserControllerProvider"), [](Ref &ref) {
        return std::make_shared<CurrentUserController>(ref.read(userServiceProvider), ref.read(eventBusProvider));
    }};

const Provider<std::optional<User>> currentUserProvider{
    QStringLiteral("currentUserProvider"), [](Ref &ref) {
        auto controller = ref.watch(currentUserControllerProvider);
        std::weak_ptr<Ref> weak = ref.weak_from_this();
        auto changes = std::make_shared<Subscription>(controller->addListener(
            [weak](const std::optional<User> &) {
                if (auto alive = weak.lock(); alive && alive->mounted())
                    alive->invalidateSelf();
            },
            false));
        ref.onDispose([changes] { changes->cancel(); });
        return std::make_shared<std::optional<User>>(controller->state());
    }};

} // namespace qly
