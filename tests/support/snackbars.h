// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/utils/event_bus.h"
#include "app/utils/navigation_event.h"
#include "providers/provider.h"
#include "providers/subscription.h"

#include <QStringList>

namespace qly::test {

// Adds the text of each snack bar told on the container's event bus to `texts`, in order, for as
// long as the subscription lives; `texts` must outlive it.
inline Subscription recordSnackbars(ProviderContainer &container, QStringList &texts)
{
    return container.read(eventBusProvider)->on<NavigationEvent>([&texts](const NavigationEvent &e) {
        if (e.kind() == NavigationEvent::Kind::snackBar)
            texts << e.snackbar()->text();
    });
}

} // namespace qly::test
