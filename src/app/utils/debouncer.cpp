// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "debouncer.h"

namespace qly {

Debouncer::Debouncer(std::chrono::milliseconds interval) : m_interval(interval)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(interval);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        m_dropped = nullptr;
        if (auto action = std::exchange(m_action, nullptr))
            action();
    });
}

void Debouncer::run(std::function<void()> action, std::function<void()> dropped)
{
    drop();
    m_action = std::move(action);
    m_dropped = std::move(dropped);
    m_timer.start();
}

void Debouncer::cancel()
{
    drop();
}

void Debouncer::drop()
{
    m_timer.stop();
    m_action = nullptr;
    // Taken out first: the callback may schedule the next action.
    if (auto dropped = std::exchange(m_dropped, nullptr))
        dropped();
}

} // namespace qly
