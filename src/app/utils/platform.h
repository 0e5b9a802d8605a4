// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "providers/provider.h"

#include <QString>

#include "providers/task.h"

#include <functional>

#ifdef linux
#undef linux
#endif

namespace qly {

// The operating systems the library branches on. `linux` comes after the mobile and desktop
// systems of the original list; on it the desktop branches apply.
enum class OS { android, ios, macos, windows, linux };

QString osName(OS os);
// The running system, or nothing when it is none of the above.
std::optional<OS> currentOS();

enum class DatabaseBackend {
    inProcess,  // the SQLite library linked into the process
    hostPlugin, // the SQLite plug-in registered by the host
};

class PlatformUtils {
public:
    virtual ~PlatformUtils() = default;

    virtual QCoro::Task<> init() = 0;
    virtual bool isDesktop() const = 0;
    virtual DatabaseBackend databaseBackend() const = 0;

    // Runs the desktop action on desktop systems and the mobile action elsewhere.
    template <typename R>
    R doIfPlatform(const std::function<R(PlatformUtils &)> &desktop, const std::function<R(PlatformUtils &)> &isMobile)
    {
        return isDesktop() ? desktop(*this) : isMobile(*this);
    }
};

class DesktopPlatformUtils final : public PlatformUtils {
public:
    explicit DesktopPlatformUtils(std::optional<OS> os = currentOS()) : m_os(os) {}

    // Chooses the database back end: the host's plug-in on macOS, SQLite in-process elsewhere.
    QCoro::Task<> init() override;
    bool isDesktop() const override { return true; }
    DatabaseBackend databaseBackend() const override { return m_backend; }
    std::optional<OS> os() const { return m_os; }

private:
    std::optional<OS> m_os;
    DatabaseBackend m_backend = DatabaseBackend::hostPlugin;
};

extern const Provider<PlatformUtils> platformUtilsProvider;

} // namespace qly
