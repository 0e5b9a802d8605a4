// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/features/home/home_view.h"
#include "app/shared/views/route_stack.h"
#include "support/content_fixture.h"

namespace qly::test {

// The workspace screen over the shipped content, at the root of a route stack as the application
// shows it.
struct ShippedWorkspace : ShippedContent {
    explicit ShippedWorkspace(QSize size = {1280, 800}, std::vector<Override> extra = {})
        : ShippedContent(std::move(extra))
    {
        routeStack.setHome(view = new HomeView(container));
        routeStack.resize(size);
        routeStack.show();
        finishAnimations(&routeStack);
    }
    RouteStack routeStack;
    HomeView *view = nullptr;
};

} // namespace qly::test
