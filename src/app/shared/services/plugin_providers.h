// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "platform/plugin_registry.h"
#include "providers/provider.h"

namespace qly {

// The host's plug-ins. Start-up overrides it with the registry the host filled; without that
// override the registry is empty and every look-up fails.
extern const Provider<PluginRegistry> pluginRegistryProvider;

} // namespace qly
