// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "user_service.h"
#include "app/shared/services/local_storage.h"
#include "app/utils/event_bus.h"
#include "app/utils/exception.h"
#include "app/utils/logger.h"

namespace qly {

QCoro::Task<std::optional<User>> UserServiceImpl::getInitialUser()
{
    auto storage = m_storage;
    try {
        QCoro::Task<std::optional<User>> reading = storage->getRecord<User>(
            LocalStorageKeys::currentUser, std::function<User(const QJsonObject &)>(&User::fromJson));
        co_return co_await std::move(reading);
    } catch (const FormatException &e) {
        logWarning(QStringLiteral("The stored profile cannot be read and is ignored: ") + QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

QCoro::Task<> UserServiceImpl::storeUser(User user)
{
    auto storage = m_storage;
    const bool stored = co_await storage->set(LocalStorageKeys::currentUser, static_cast<const JsonRecord &>(user));
    if (!stored)
        throw AppException(QStringLiteral("The profile could not be saved"));
}

const Provider<UserService> userServiceProvider{
    QStringLiteral("userServiceProvider"),
    [](Ref &ref) { return std::make_shared<UserServiceImpl>(ref.read(localStorageProvider)); }};

} // namespace qly
