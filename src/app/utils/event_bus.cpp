// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "event_bus.h"
#include "logger.h"
#include "zone.h"

#include <QTimer>

#include <algorithm>

namespace qly {

const Provider<EventBus> eventBusProvider{QStringLiteral("eventBusProvider"),
                                          [](Ref &) { return std::make_shared<EventBus>(); }};

EventBus::EventBus()
{
    m_logSubscription = subscribe([](const Event &event) {
        logInfo(QStringLiteral("---Event arrived: ") + event.toString() + QStringLiteral("---"));
    });
}

void EventBus::emitEvent(std::shared_ptr<const Event> event)
{
    Pending pending{std::move(event), {}};
    pending.recipients.reserve(m_subscribers->size());
    for (const auto &entry : *m_subscribers)
        pending.recipients.push_back(entry.first);
    m_queue.push_back(std::move(pending));
    if (!m_drainScheduled) {
        m_drainScheduled = true;
        QTimer::singleShot(0, &m_context, [this] { drain(); });
    }
}

void EventBus::drain()
{
    m_drainScheduled = false;
    // Events emitted by callbacks join the end of the queue and are delivered in this pass.
    const std::shared_ptr<std::map<quint64, Callback>> subscribers = m_subscribers;
    while (!m_queue.empty()) {
        Pending pending = std::move(m_queue.front());
        m_queue.pop_front();
        for (quint64 id : pending.recipients) {
            auto it = subscribers->find(id);
            if (it == subscribers->end())
                continue;
            Callback callback = it->second;
            try {
                callback(*pending.event);
            } catch (...) {
                // One failing subscriber must not keep the event from the others.
                reportToZone(std::current_exception());
            }
        }
    }
}

Subscription EventBus::subscribe(Callback callback)
{
    const quint64 id = ++m_nextId;
    m_subscribers->emplace(id, std::move(callback));
    std::weak_ptr<std::map<quint64, Callback>> weak = m_subscribers;
    return Subscription([weak, id] {
        if (auto subscribers = weak.lock())
            subscribers->erase(id);
    });
}

Subscription EventBus::onAll(std::function<void(const Event &)> callback, std::vector<std::type_index> types)
{
    return subscribe([callback = std::move(callback), types = std::move(types)](const Event &event) {
        const std::type_index type(typeid(event));
        if (std::find(types.begin(), types.end(), type) != types.end())
            callback(event);
    });
}

} // namespace qly
