// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/shared/models/user.h"
#include "app/utils/navigation.h"
#include "providers/provider.h"

#include <optional>

#include "providers/task.h"

namespace qly {

class ApiClient;
class EventBus;

// Feedback to the publisher.
class SettingsService {
public:
    virtual ~SettingsService() = default;
    virtual QCoro::Task<> sendFeedback(QString message) = 0;
};

// POSTs the message to "/contact/" in the profile's name. Without a profile to name the sender
// (none, or no name or no e-mail in it) nothing is sent and the reader is asked to fill it in.
class SettingsServiceImpl final : public SettingsService {
public:
    SettingsServiceImpl(std::shared_ptr<ApiClient> client, std::optional<User> user)
        : m_client(std::move(client)), m_user(std::move(user))
    {
    }
    QCoro::Task<> sendFeedback(QString message) override;

private:
    std::shared_ptr<ApiClient> m_client;
    std::optional<User> m_user;
};

extern const Provider<SettingsService> settingsServiceProvider;

} // namespace qly
