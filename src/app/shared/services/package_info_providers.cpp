// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "package_info_providers.h"
#include "app/shared/services/plugin_providers.h"

namespace qly {

QCoro::Task<PackageInfo> PackageInfoPlatformRepository::getPackageInfo()
{
    auto registry = m_registry;
    co_return registry->get<PackageInfoPlugin>(PluginRegistry::packageInfo)->packageInfo();
}

const Provider<PackageInfoRepository> packageInfoRepositoryProvider{
    QStringLiteral("packageInfoRepositoryProvider"),
    [](Ref &ref) { return std::make_shared<PackageInfoPlatformRepository>(ref.read(pluginRegistryProvider)); }};

// Read once and kept: the content database's start-up needs the build number as well.
const Provider<AsyncValue<PackageInfo>> packageInfoProvider{
    QStringLiteral("packageInfoProvider"), [](Ref &ref) -> QCoro::Task<PackageInfo> {
        return [](std::shared_ptr<PackageInfoRepository> repository) -> QCoro::Task<PackageInfo> {
            co_return co_await repository->getPackageInfo();
        }(ref.read(packageInfoRepositoryProvider));
    }};

} // namespace qly
