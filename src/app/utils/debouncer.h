// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QTimer>

#include <chrono>
#include <functional>

namespace qly {

// Runs only the last action of a burst, one interval after the last call.
// A call that a later one replaces never runs; its `dropped` callback runs instead, so that a
// caller that counts on its action (a pending first tap) can forget it.
class Debouncer final {
public:
    explicit Debouncer(std::chrono::milliseconds interval);
    Q_DISABLE_COPY_MOVE(Debouncer)

    std::chrono::milliseconds interval() const { return m_interval; }
    void run(std::function<void()> action, std::function<void()> dropped = {});
    // Cancels the pending action and runs this one at once.
    template <typename F>
    auto runInstant(F &&action)
    {
        cancel();
        return action();
    }
    void cancel();
    bool isPending() const { return m_timer.isActive(); }

private:
    // Forgets the pending action, telling its owner.
    void drop();

    std::chrono::milliseconds m_interval;
    QTimer m_timer;
    std::function<void()> m_action;
    std::function<void()> m_dropped;
};

} // namespace qly
