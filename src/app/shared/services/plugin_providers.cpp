// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "plugin_providers.h"

namespace qly {

const Provider<PluginRegistry> pluginRegistryProvider{QStringLiteral("pluginRegistryProvider"),
                                                      [](Ref &) { return std::make_shared<PluginRegistry>(); }};

} // namespace qly
