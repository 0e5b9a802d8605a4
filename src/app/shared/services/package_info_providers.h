#pragma once

#include "platform/plugins.h"
#include "providers/provider.h"

namespace qly {

// The application's name, version and build number, from the host's package information.
extern const Provider<AsyncValue<PackageInfo>> packageInfoProvider;

} // namespace qly
