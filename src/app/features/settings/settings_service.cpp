// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "settings_service.h"
#include "current_user_controller.h"
#include "app/shared/services/api_client.h"
#include "app/utils/event_bus.h"
#include "app/utils/exception.h"

#include <QJsonObject>

namespace qly {

QCoro::Task<> SettingsServiceImpl::sendFeedback(QString message)
{
    auto client = m_client;
    const std::optional<User> user = m_user;
    if (!user || user->email.trimmed().isEmpty() ||
        (user->firstName.trimmed().isEmpty() && user->lastName.trimmed().isEmpty()))
        throw AppException(
            QStringLiteral("Please fill in your profile (name and e-mail) above and save it before sending a message"));
    const QString name = user->firstName + QLatin1Char(' ') + user->lastName;
    const QJsonObject body{{QStringLiteral("r_name"), name},
                           {QStringLiteral("r_from"), user->email},
                           {QStringLiteral("r_subject"), QStringLiteral("Feedback from ") + name},
                           {QStringLiteral("r_body"), message}};
    QCoro::Task<ApiReply> sending = client->post(QStringLiteral("/contact/"), body);
    co_await std::move(sending);
}

const Provider<SettingsService> settingsServiceProvider{
    QStringLiteral("settingsServiceProvider"), [](Ref &ref) {
        return std::make_shared<SettingsServiceImpl>(ref.read(baseApiClientProvider), *ref.watch(currentUserProvider));
    }};

} // namespace qly
