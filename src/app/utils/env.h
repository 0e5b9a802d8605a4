// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "providers/provider.h"

#include <QByteArray>
#include <QString>

namespace qly {

class Config {
public:
    virtual ~Config() = default;
    // The publisher's API server: a secure address whose path is "/api/".
    virtual QString baseUrl() const = 0;
};

// Settings of the remote services, compiled in from the build settings.
class ApiConfig final : public Config {
public:
    ApiConfig(QString baseUrl, QString translateEndpoint, QString translateApiKey, QString publisherDomain)
        : m_baseUrl(std::move(baseUrl)), m_translateEndpoint(std::move(translateEndpoint)),
          m_translateApiKey(std::move(translateApiKey)), m_publisherDomain(std::move(publisherDomain))
    {
    }

    QString baseUrl() const override { return m_baseUrl; }
    const QString &translateEndpoint() const { return m_translateEndpoint; }
    // A secret: never log or show it.
    const QString &translateApiKey() const { return m_translateApiKey; }
    const QString &publisherDomain() const { return m_publisherDomain; }

    // Leaves the key out.
    QString toString() const;

private:
    QString m_baseUrl;
    QString m_translateEndpoint;
    QString m_translateApiKey;
    QString m_publisherDomain;
};

class Environment final {
public:
    explicit Environment(ApiConfig apiConfig) : m_apiConfig(std::move(apiConfig)) {}
    // The environment of this build.
    static Environment fromBuild();

    const ApiConfig &apiConfig() const { return m_apiConfig; }

private:
    ApiConfig m_apiConfig;
};

// The application's version and build number, as compiled in.
QString buildVersion();
// The application key of the device id (a build setting): the id sent is an HMAC of the machine
// id under this key, so it means nothing outside this program.
QByteArray deviceIdKey();
QString buildNumber();

extern const Provider<Environment> environmentProvider;
extern const Provider<const ApiConfig> configProvider;

} // namespace qly
