// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "env.h"
#include "build_config.h"

namespace qly {

const Provider<Environment> environmentProvider{
    QStringLiteral("environmentProvider"),
    [](Ref &) { return std::make_shared<Environment>(Environment::fromBuild()); },
};

const Provider<const ApiConfig> configProvider{
    QStringLiteral("configProvider"),
    [](Ref &ref) { return std::make_shared<const ApiConfig>(ref.watch(environmentProvider)->apiConfig()); }};

Environment Environment::fromBuild()
{
    return Environment(ApiConfig(QStringLiteral(QLY_API_BASE_URL), QStringLiteral(QLY_TRANSLATE_ENDPOINT),
                                 QStringLiteral(QLY_TRANSLATE_API_KEY), QStringLiteral(QLY_PUBLISHER_DOMAIN)));
}

QString ApiConfig::toString() const
{
    return QStringLiteral("ApiConfig(baseUrl: %1, translateEndpoint: %2, publisherDomain: %3)")
        .arg(m_baseUrl, m_translateEndpoint, m_publisherDomain);
}

QByteArray deviceIdKey()
{
    return QByteArrayLiteral(QLY_DEVICE_ID_KEY);
}

QString buildVersion()
{
    return QStringLiteral(QLY_VERSION);
}

QString buildNumber()
{
    return QStringLiteral(QLY_BUILD_NUMBER);
}

} // namespace qly
