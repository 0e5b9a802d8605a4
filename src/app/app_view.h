// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/shared/views/route_stack.h"
#include "platform/plugin_registry.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace qly {

// The library's view inside the host window: it holds the plug-ins the host registers, shows
// the library's current root view, and starts the library once the host has set it up.
class AppView final : public QWidget {
    Q_OBJECT
public:
    explicit AppView(QWidget *parent = nullptr);

    const std::shared_ptr<PluginRegistry> &registry() const { return m_registry; }
    // Replaces the root view; the window takes the root's title when it has one.
    void setRoot(QWidget *root);
    QWidget *root() const { return m_root; }

    // The holder of the root route stack's key for this window's root views.
    RouteStackService &routeStackService() { return m_routeStackService; }

    // The folder of the installed assets.
    QString assetDirectory() const { return m_assetDirectory; }
    void setAssetDirectory(const QString &directory) { m_assetDirectory = directory; }

    // Runs the library's entry point on the next turn of the event loop, after the host has
    // registered its plug-ins.
    void start();

private:
    std::shared_ptr<PluginRegistry> m_registry = std::make_shared<PluginRegistry>();
    QPointer<QWidget> m_root;
    RouteStackService m_routeStackService;
    QString m_assetDirectory;
};

} // namespace qly
