// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/utils/platform.h"
#include "providers/provider.h"

#include <QString>
#include <QStringList>

#include "providers/task.h"

namespace qly {

class PluginRegistry;

// The machine the program runs on, as the publisher's server knows it.
struct Device {
    QString id;   // sent as the "Auth" header
    QString name; // for people; never sent
    OS platform = OS::linux;

    QString toString() const;
    friend bool operator==(const Device &, const Device &) = default;
};

class DeviceService {
public:
    virtual ~DeviceService() = default;
    virtual QCoro::Task<Device> getDevice() = 0;
};

// Linux: the system's machine id (systemd's, or D-Bus's on older systems).
class DeviceServiceLinuxImpl final : public DeviceService {
public:
    explicit DeviceServiceLinuxImpl(QStringList machineIdFiles = {QStringLiteral("/etc/machine-id"),
                                                                  QStringLiteral("/var/lib/dbus/machine-id")})
        : m_files(std::move(machineIdFiles))
    {
    }
    QCoro::Task<Device> getDevice() override;

private:
    QStringList m_files;
};

// macOS: the host's device-identifier plug-in.
class DeviceServiceMacosImpl final : public DeviceService {
public:
    explicit DeviceServiceMacosImpl(std::shared_ptr<PluginRegistry> plugins) : m_plugins(std::move(plugins)) {}
    QCoro::Task<Device> getDevice() override;

private:
    std::shared_ptr<PluginRegistry> m_plugins;
};

// Windows: the machine UUID that "wmic csproduct get uuid" prints.
class DeviceServiceWindowsImpl final : public DeviceService {
public:
    QCoro::Task<Device> getDevice() override;
    // The UUID from the command's output, read in chunks: each chunk without line breaks, white
    // space and the word "UUID"; the last chunk with something left, or the empty text.
    static QString getBiosID(const QList<QByteArray> &chunks);
};

// The service of the named platform; fails with std::logic_error "Unsupported platform: <name>"
// for one without.
std::shared_ptr<DeviceService> deviceServiceFor(const QString &platformName, std::shared_ptr<PluginRegistry> plugins);

// What leaves the machine in place of its id: the hex HMAC-SHA256 of the id under `key`, as
// systemd recommends for application-specific ids.
QString applicationDeviceId(const QString &machineId, const QByteArray &key);

extern const Provider<DeviceService> deviceServiceProvider;
// The running machine, worked out once per run. Its id is the application-specific form of the
// machine's id; a machine without one gets a random id, made once and kept in the preferences.
extern const Provider<AsyncValue<Device>> currentDeviceInfoProvider;

} // namespace qly
