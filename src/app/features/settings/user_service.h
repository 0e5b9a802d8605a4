// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/shared/models/user.h"
#include "app/utils/navigation.h"
#include "providers/provider.h"
#include "providers/state_notifier.h"

#include <optional>

#include "providers/task.h"

namespace qly {

class EventBus;
class LocalStorage;

// Where the profile is kept across runs.
class UserService {
public:
    virtual ~UserService() = default;
    // The stored profile, or nothing.
    virtual QCoro::Task<std::optional<User>> getInitialUser() = 0;
    virtual QCoro::Task<> storeUser(User user) = 0;
};

// The profile as JSON in the preference store under "currentUser". A stored text that is not a
// profile (damaged, or of another shape) counts as none and is left as it is until the reader
// saves a new profile.
class UserServiceImpl final : public UserService {
public:
    explicit UserServiceImpl(std::shared_ptr<LocalStorage> storage) : m_storage(std::move(storage)) {}
    QCoro::Task<std::optional<User>> getInitialUser() override;
    QCoro::Task<> storeUser(User user) override;

private:
    std::shared_ptr<LocalStorage> m_storage;
};

extern const Provider<UserService> userServiceProvider;

} // namespace qly
