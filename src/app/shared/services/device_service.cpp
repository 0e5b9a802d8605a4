// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "device_service.h"
#include "plugin_providers.h"
#include "local_storage.h"
#include "platform/plugins.h"
#include "app/utils/env.h"
#include "app/utils/logger.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QUuid>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>

#include <stdexcept>

namespace qly {

QString Device::toString() const
{
    return QStringLiteral("Device(id: %1, name: %2, platform: %3)").arg(id, name, osName(platform));
}

QCoro::Task<Device> DeviceServiceLinuxImpl::getDevice()
{
    for (const QString &path : m_files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString id = QString::fromUtf8(file.readAll()).trimmed();
        if (!id.isEmpty())
            co_return Device{id, QSysInfo::machineHostName(), OS::linux};
    }
    throw std::runtime_error("this machine has no machine id");
}

QCoro::Task<Device> DeviceServiceMacosImpl::getDevice()
{
    auto plugin = m_plugins->get<DeviceIdentifierPlugin>(PluginRegistry::deviceIdentifier);
    co_return Device{plugin->deviceId().trimmed(), QSysInfo::machineHostName(), OS::macos};
}

QString DeviceServiceWindowsImpl::getBiosID(const QList<QByteArray> &chunks)
{
    static const QRegularExpression noise(QStringLiteral("\\r|\\n|\\s|UUID|uuid"));
    QString last;
    for (const QByteArray &chunk : chunks) {
        const QString cleaned = QString::fromUtf8(chunk).remove(noise);
        if (!cleaned.isEmpty())
            last = cleaned;
    }
    return last;
}

QCoro::Task<Device> DeviceServiceWindowsImpl::getDevice()
{
    QProcess wmic;
    wmic.start(QStringLiteral("wmic"), {QStringLiteral("csproduct"), QStringLiteral("get"), QStringLiteral("uuid")});
    QList<QByteArray> chunks;
    if (wmic.waitForStarted(5000)) {
        while (wmic.waitForReadyRead(5000))
            chunks << wmic.readAllStandardOutput();
        wmic.waitForFinished(5000);
        chunks << wmic.readAllStandardOutput();
    }
    co_return Device{getBiosID(chunks).trimmed(), QSysInfo::machineHostName(), OS::windows};
}

std::shared_ptr<DeviceService> deviceServiceFor(const QString &platformName, std::shared_ptr<PluginRegistry> plugins)
{
    if (platformName == QLatin1String("linux"))
        return std::make_shared<DeviceServiceLinuxImpl>();
    if (platformName == QLatin1String("macos"))
        return std::make_shared<DeviceServiceMacosImpl>(std::move(plugins));
    if (platformName == QLatin1String("windows"))
        return std::make_shared<DeviceServiceWindowsImpl>();
    throw std::logic_error(("Unsupported platform: " + platformName).toStdString());
}

const Provider<DeviceService> deviceServiceProvider{
    QStringLiteral("deviceServiceProvider"), [](Ref &ref) {
        const std::optional<OS> os = currentOS();
        return deviceServiceFor(os ? osName(*os) : QSysInfo::productType(), ref.read(pluginRegistryProvider));
    }};

QString applicationDeviceId(const QString &machineId, const QByteArray &key)
{
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(machineId.toUtf8(), key, QCryptographicHash::Sha256).toHex());
}

namespace {

QCoro::Task<Device> machineDevice(std::shared_ptr<DeviceService> service)
{
    Device device = co_await service->getDevice();
    if (device.id.isEmpty())
        throw std::runtime_error("this machine reports an empty id");
    co_return device;
}

QString randomId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).remove(QLatin1Char('-'));
}

// A random id for a machine without one: made once, then read back on every run.
QCoro::Task<QString> keptRandomId(std::shared_ptr<LocalStorage> storage)
{
    const QVariant stored = co_await storage->get(LocalStorageKeys::deviceId);
    if (stored.typeId() == QMetaType::QString && !stored.toString().isEmpty())
        co_return stored.toString();
    const QString made = randomId();
    if (!co_await storage->setJson(LocalStorageKeys::deviceId, made)) // kept as text
        logWarning(QStringLiteral("The device id could not be kept; this run uses one of its own"));
    co_return made;
}

} // namespace

const Provider<AsyncValue<Device>> currentDeviceInfoProvider{
    QStringLiteral("currentDeviceInfoProvider"), [](Ref &ref) -> QCoro::Task<Device> {
        return [](std::shared_ptr<DeviceService> service, std::shared_ptr<LocalStorage> storage) -> QCoro::Task<Device> {
            std::optional<Device> device;
            try {
                device = co_await machineDevice(service);
            } catch (const std::exception &e) {
                logWarning(
                    QStringLiteral("No machine id (%1): a kept random id stands in").arg(QString::fromUtf8(e.what())));
            }
            if (device) {
                device->id = applicationDeviceId(device->id, deviceIdKey());
                co_return *device;
            }
            QString id;
            try {
                id = co_await keptRandomId(storage);
            } catch (const std::exception &e) { // the preferences cannot be read either
                logWarning(QStringLiteral("The device id cannot be kept: ") + QString::fromUtf8(e.what()));
                id = randomId();
            }
            co_return Device{id, QSysInfo::machineHostName(), currentOS().value_or(OS::linux)};
        }(ref.read(deviceServiceProvider), ref.read(localStorageProvider));
    }};

} // namespace qly
