#include "device_service.h"
#include "plugin_providers.h"
#include "platform/plugins.h"

#include <QFile>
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

const Provider<DeviceService> deviceServiceProvider{QStringLiteral("deviceServiceProvider"), [](Ref &ref) {
    const std::optional<OS> os = currentOS();
    return deviceServiceFor(os ? osName(*os) : QSysInfo::productType(), ref.read(pluginRegistryProvider));
}};

const Provider<AsyncValue<Device>> currentDeviceInfoProvider{
    QStringLiteral("currentDeviceInfoProvider"), [](Ref &ref) -> QCoro::Task<Device> {
        return [](std::shared_ptr<DeviceService> service) -> QCoro::Task<Device> {
            co_return co_await service->getDevice();
        }(ref.read(deviceServiceProvider));
    }};

} // namespace qly
