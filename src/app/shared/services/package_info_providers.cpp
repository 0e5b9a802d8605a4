#include "package_info_providers.h"
#include "app/shared/services/plugin_providers.h"

namespace qly {

const Provider<AsyncValue<PackageInfo>> packageInfoProvider{
    QStringLiteral("packageInfoProvider"), [](Ref &ref) -> QCoro::Task<PackageInfo> {
        auto plugin = ref.read(pluginRegistryProvider)->get<PackageInfoPlugin>(PluginRegistry::packageInfo);
        co_return plugin->packageInfo();
    }};

} // namespace qly
