// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "plugins.h"

#include <QStringList>

#include <map>
#include <memory>
#include <stdexcept>

namespace qly {

// The plug-ins of the host, by name, in the order they were registered.
class PluginRegistry final {
public:
    // The names the library looks plug-ins up by.
    static constexpr auto deviceInfo = "device_info";
    static constexpr auto inAppReview = "in_app_review";
    static constexpr auto packageInfo = "package_info";
    static constexpr auto clipboard = "clipboard";
    static constexpr auto directories = "directories";
    static constexpr auto deviceIdentifier = "device_identifier";
    static constexpr auto printing = "printing";
    static constexpr auto preferences = "preferences";
    static constexpr auto sqlite = "sqlite";
    static constexpr auto urlLauncher = "url_launcher";

    // Registering a name twice is a programming error.
    void registerPlugin(const QString &name, std::shared_ptr<Plugin> plugin);
    QStringList names() const { return m_order; }

    // The plug-in of the name, as the interface the caller needs; fails when none is registered.
    template <typename T>
    std::shared_ptr<T> get(const QString &name) const
    {
        auto it = m_plugins.find(name);
        if (it == m_plugins.end())
            throw std::logic_error(("No plug-in registered as " + name).toStdString());
        auto typed = std::dynamic_pointer_cast<T>(it->second);
        if (!typed)
            throw std::logic_error(("Plug-in " + name + " has another interface").toStdString());
        return typed;
    }

private:
    std::map<QString, std::shared_ptr<Plugin>> m_plugins;
    QStringList m_order;
};

} // namespace qly
