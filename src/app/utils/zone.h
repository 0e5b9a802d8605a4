// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "providers/task.h"

#include <exception>
#include <functional>

namespace qly {

// The guarded zone: where failures that nobody catches end up. The default handler logs
// "Error on zone"; start-up installs one that also shows the start-up error screen.
using ZoneHandler = std::function<void(std::exception_ptr)>;

// Yields the previous handler.
ZoneHandler setZoneHandler(ZoneHandler handler);
void reportToZone(std::exception_ptr error);

// Runs a task that nobody awaits; its failure goes to the zone instead of vanishing.
template <typename T>
void spawn(QCoro::Task<T> task)
{
    [](QCoro::Task<T> inner) -> QCoro::Task<> {
        try {
            co_await std::move(inner);
        } catch (...) {
            reportToZone(std::current_exception());
        }
    }(std::move(task));
}

} // namespace qly
