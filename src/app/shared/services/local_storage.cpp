// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "local_storage.h"
#include "plugin_providers.h"
#include "app/utils/exception.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <stdexcept>
#include <utility>

namespace qly {

const Provider<LocalStorage> localStorageProvider{
    QStringLiteral("localStorageProvider"), [](Ref &ref) {
        auto registry = ref.watch(pluginRegistryProvider);
        return std::make_shared<LocalStoragePrefsImpl>(
            [registry] { return registry->get<PreferencesPlugin>(PluginRegistry::preferences); });
    }};

QString storedKey(LocalStorageKeys key)
{
    switch (key) {
    case LocalStorageKeys::currentUser:
        return QStringLiteral("current_user");
    case LocalStorageKeys::deviceId:
        return QStringLiteral("device_id");
    case LocalStorageKeys::textSize:
        return QStringLiteral("text_size");
    case LocalStorageKeys::fullWidth:
        return QStringLiteral("full_width");
    case LocalStorageKeys::reopenTabs:
        return QStringLiteral("reopen_tabs");
    case LocalStorageKeys::openTabs:
        return QStringLiteral("open_tabs");
    case LocalStorageKeys::theme:
        return QStringLiteral("theme");
    case LocalStorageKeys::sideBarWidth:
        return QStringLiteral("side_bar_width");
    case LocalStorageKeys::sawTutorial:
        break;
    }
    return QStringLiteral("saw_tutorial");
}

QJsonObject LocalStorage::decodeObject(const QVariant &stored)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(stored.toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw FormatException(("Stored value is not JSON: " + error.errorString()).toStdString());
    if (!document.isObject())
        throw FormatException("Stored value is not a JSON object");
    return document.object();
}

LocalStoragePrefsImpl::LocalStoragePrefsImpl(std::function<std::shared_ptr<PreferencesPlugin>()> preferences)
    : m_obtain(std::move(preferences))
{
}

PreferencesPlugin &LocalStoragePrefsImpl::handle() const
{
    if (!m_handle)
        throw std::logic_error("LocalStorage used before init");
    return *m_handle;
}

QCoro::Task<> LocalStoragePrefsImpl::init()
{
    m_handle = m_obtain();
    co_return;
}

QCoro::Task<QVariant> LocalStoragePrefsImpl::get(LocalStorageKeys key, QVariant defaultValue)
{
    const QVariant stored = handle().all().value(storedKey(key));
    if (!stored.isValid() && defaultValue.isValid())
        co_return defaultValue;
    co_return stored;
}

QCoro::Task<bool> LocalStoragePrefsImpl::getBool(LocalStorageKeys key, bool defaultValue)
{
    const QVariant stored = handle().all().value(storedKey(key));
    if (stored.typeId() == QMetaType::Bool)
        co_return stored.toBool();
    // Some stores keep booleans as text.
    const QString text = stored.toString();
    if (text == QLatin1String("true"))
        co_return true;
    if (text == QLatin1String("false"))
        co_return false;
    co_return defaultValue;
}

QString LocalStorage::encode(const JsonRecord &record)
{
    return QString::fromUtf8(QJsonDocument(record.toJson()).toJson(QJsonDocument::Compact));
}

QCoro::Task<bool> LocalStoragePrefsImpl::set(LocalStorageKeys key, QVariant value)
{
    if (value.typeId() != QMetaType::Bool)
        throw std::runtime_error("Unsupported type");
    co_return handle().set(storedKey(key), value);
}

QCoro::Task<bool> LocalStoragePrefsImpl::setJson(LocalStorageKeys key, QString json)
{
    co_return handle().set(storedKey(key), json);
}

QCoro::Task<bool> LocalStoragePrefsImpl::remove(LocalStorageKeys key)
{
    co_return handle().remove(storedKey(key));
}

QString LocalStoragePrefsImpl::takeStartNotice()
{
    if (!m_handle || std::exchange(m_noticeTaken, true))
        return {};
    return m_handle->startNotice();
}

} // namespace qly
