#pragma once

#include "app/features/home/home_view.h"
#include "app/shared/views/navigator.h"
#include "support/content_fixture.h"

namespace qly::test {

// The workspace screen over the shipped content, at the root of a navigator as the application
// shows it.
struct ShippedWorkspace : ShippedContent {
    explicit ShippedWorkspace(QSize size = {1280, 800}, std::vector<Override> extra = {}) : ShippedContent(std::move(extra))
    {
        navigator.setHome(view = new HomeView(container));
        navigator.resize(size);
        navigator.show();
        finishAnimations(&navigator);
    }
    Navigator navigator;
    HomeView *view = nullptr;
};

} // namespace qly::test
