// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "navigation_event_listener.h"
#include "app/utils/constants.h"
#include "app/utils/event_bus.h"

#include <QVBoxLayout>

#include <stdexcept>

namespace qly {

NavigationEventListener::NavigationEventListener(std::shared_ptr<EventBus> bus,
                                                 std::shared_ptr<RouteStackKey> routeStackKey, QWidget *child,
                                                 QWidget *parent)
    : QWidget(parent), m_routeStackKey(std::move(routeStackKey))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
    m_subscription = bus->on<NavigationEvent>([this](const NavigationEvent &event) { handle(event); });
}

std::shared_ptr<const Snackbar>
NavigationEventListener::snackbarWithType(const std::shared_ptr<const Snackbar> &snackbar)
{
    const auto *app = dynamic_cast<const AppSnackbar *>(snackbar.get());
    if (!app)
        return snackbar;
    const QColor background = app->type() == AppSnackbarType::error ? AppTheme::scheme().error : successGreen;
    return std::make_shared<const Snackbar>(app->text(), background, app->duration());
}

void NavigationEventListener::handle(const NavigationEvent &event)
{
    RouteStack *routeStack = m_routeStackKey ? m_routeStackKey->currentState() : nullptr;
    if (!routeStack)
        throw std::logic_error("NavigationEvent arrived while the root route stack is not mounted");
    switch (event.kind()) {
    case NavigationEvent::Kind::snackBar:
        routeStack->showAppSnackbar(snackbarWithType(event.snackbar()));
        break;
    case NavigationEvent::Kind::showLoading:
        routeStack->showLoading(event.message(), event.progress());
        break;
    case NavigationEvent::Kind::hideLoading:
        routeStack->hideLoading();
        break;
    }
}

} // namespace qly
