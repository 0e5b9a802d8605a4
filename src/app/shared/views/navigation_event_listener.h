// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "route_stack.h"
#include "providers/subscription.h"

#include <QWidget>

namespace qly {

class EventBus;
class NavigationEvent;

// Shows its child and turns the NavigationEvents of the bus into snackbars and the loading
// overlay on the root route stack.
class NavigationEventListener final : public QWidget {
    Q_OBJECT
public:
    NavigationEventListener(std::shared_ptr<EventBus> bus, std::shared_ptr<RouteStackKey> routeStackKey, QWidget *child,
                            QWidget *parent = nullptr);

    // The snackbar as shown: 400 px wide, floating, green or the error colour by type.
    static std::shared_ptr<const Snackbar> snackbarWithType(const std::shared_ptr<const Snackbar> &snackbar);

private:
    void handle(const NavigationEvent &event);

    std::shared_ptr<RouteStackKey> m_routeStackKey;
    Subscription m_subscription;
};

} // namespace qly
