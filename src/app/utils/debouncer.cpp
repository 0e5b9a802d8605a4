#include "debouncer.h"

namespace qly {

Debouncer::Debouncer(std::chrono::milliseconds interval) : m_interval(interval)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(interval);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        if (auto action = std::exchange(m_action, nullptr))
            action();
    });
}

void Debouncer::run(std::function<void()> action)
{
    m_action = std::move(action);
    m_timer.start();
}

void Debouncer::cancel()
{
    m_timer.stop();
    m_action = nullptr;
}

} // namespace qly
