// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "plugin_registry.h"

namespace qly {

void PluginRegistry::registerPlugin(const QString &name, std::shared_ptr<Plugin> plugin)
{
    if (m_plugins.contains(name))
        throw std::logic_error(("Plug-in registered twice: " + name).toStdString());
    m_plugins.emplace(name, std::move(plugin));
    m_order << name;
}

} // namespace qly
