// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/utils/navigation_event.h"

#include "providers/task.h"

#include <functional>
#include <memory>

namespace qly {

// Mixed into controllers: runs user actions with the loading overlay and talks to the screen only
// through NavigationEvents on the bus.
class NavigationController {
public:
    using Progress = std::shared_ptr<ProgressObservable>;
    using Message = std::shared_ptr<MessageObservable>;
    using Action = std::function<QCoro::Task<>(Progress, Message)>;

    virtual ~NavigationController() = default;

    // Shows the overlay while the action runs; an AppException becomes an error snackbar, any
    // other failure is logged. The failure is always passed on to the caller.
    QCoro::Task<> runAsync(Action action, QString name, bool showLoading = true);

    void showSnackbar(const QString &text);
    void showErrorSnackbar(const QString &text);
    void showCustomSnackbar(std::shared_ptr<const Snackbar> snackbar);
    void showLoading(Message message = {}, Progress progress = {});
    void hideLoading();

protected:
    virtual std::shared_ptr<EventBus> eventBus() const = 0;
    // The class name used in log lines ("TopicController").
    virtual QString controllerName() const = 0;
};

} // namespace qly
