// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "navigation.h"
#include "exception.h"
#include "logger.h"

namespace qly {

QCoro::Task<> NavigationController::runAsync(Action action, QString name, bool showLoading)
{
    // Everything needed after the first suspension is copied now: the controller may be gone
    // by the time the action ends.
    const std::shared_ptr<EventBus> bus = eventBus();
    const QString where = controllerName() + QLatin1Char('.') + name;
    auto progress = std::make_shared<ProgressObservable>();
    auto message = std::make_shared<MessageObservable>();
    if (showLoading)
        bus->emit(NavigationEvent::showLoading(progress, message));

    std::exception_ptr failure;
    bool userFacing = false;
    QString userMessage;
    try {
        co_await action(progress, message);
    } catch (const AppException &e) {
        failure = std::current_exception();
        userFacing = true;
        userMessage = e.message();
    } catch (...) {
        failure = std::current_exception();
    }

    if (!failure) {
        if (showLoading)
            bus->emit(NavigationEvent::hideLoading());
        co_return;
    }
    if (userFacing)
        bus->emit(NavigationEvent::snackBar(AppSnackbar::text(userMessage, AppSnackbarType::error)));
    else
        logError(QStringLiteral("Error while executing ") + where, failure);
    if (showLoading)
        bus->emit(NavigationEvent::hideLoading());
    std::rethrow_exception(failure);
}

void NavigationController::showSnackbar(const QString &text)
{
    eventBus()->emit(NavigationEvent::snackBar(AppSnackbar::text(text)));
}

void NavigationController::showErrorSnackbar(const QString &text)
{
    eventBus()->emit(NavigationEvent::snackBar(AppSnackbar::text(text, AppSnackbarType::error)));
}

void NavigationController::showCustomSnackbar(std::shared_ptr<const Snackbar> snackbar)
{
    eventBus()->emit(NavigationEvent::snackBar(std::move(snackbar)));
}

void NavigationController::showLoading(Message message, Progress progress)
{
    eventBus()->emit(NavigationEvent::showLoading(std::move(progress), std::move(message)));
}

void NavigationController::hideLoading()
{
    eventBus()->emit(NavigationEvent::hideLoading());
}

} // namespace qly
