// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "platform/plugins.h"
#include "providers/async_value.h"
#include "providers/provider.h"

#include "providers/task.h"

namespace qly {

class PluginRegistry;

// The application's name, version and build number.
class PackageInfoRepository {
public:
    virtual ~PackageInfoRepository() = default;
    virtual QCoro::Task<PackageInfo> getPackageInfo() = 0;
};

// From the host's package information plug-in.
class PackageInfoPlatformRepository final : public PackageInfoRepository {
public:
    explicit PackageInfoPlatformRepository(std::shared_ptr<PluginRegistry> registry) : m_registry(std::move(registry))
    {
    }
    QCoro::Task<PackageInfo> getPackageInfo() override;

private:
    std::shared_ptr<PluginRegistry> m_registry;
};

extern const Provider<PackageInfoRepository> packageInfoRepositoryProvider;
extern const Provider<AsyncValue<PackageInfo>> packageInfoProvider;

} // namespace qly
