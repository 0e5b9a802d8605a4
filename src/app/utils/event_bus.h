// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "providers/provider.h"

#include <QObject>
#include <QString>

#include <deque>
#include <memory>
#include <typeindex>
#include <vector>

namespace qly {

// The base of every value sent on the bus.
class Event {
public:
    virtual ~Event() = default;
    virtual QString toString() const = 0;
};

// Marker events: no fields, sent and listened to by class.
#define QLY_MARKER_EVENT(Name)                                                   \
    class Name final : public Event {                                            \
    public:                                                                      \
        QString toString() const override { return QStringLiteral(#Name "()"); } \
    };
QLY_MARKER_EVENT(UpdateEvent)
QLY_MARKER_EVENT(BookmarksRefreshEvent)
QLY_MARKER_EVENT(NotesRefreshEvent)
QLY_MARKER_EVENT(AnnotationRefreshEvent)
QLY_MARKER_EVENT(NavigatorTabTappedEvent)
QLY_MARKER_EVENT(NavigationRailTappedEvent)
#undef QLY_MARKER_EVENT

// Application-wide broadcast of events. emit() returns at once; every subscriber receives each
// event on a later turn of the event loop, in the order of emission. A subscriber added after an
// emission does not receive it; one cancelled before delivery is not called.
class EventBus final {
public:
    EventBus();
    Q_DISABLE_COPY_MOVE(EventBus)

    void emitEvent(std::shared_ptr<const Event> event);
    template <typename E>
    void emit(E event)
    {
        emitEvent(std::make_shared<const E>(std::move(event)));
    }

    // Every event that is a T, subclasses included.
    template <typename T>
    Subscription on(std::function<void(const T &)> callback)
    {
        return subscribe([callback = std::move(callback)](const Event &event) {
            if (const auto *matched = dynamic_cast<const T *>(&event))
                callback(*matched);
        });
    }

    // Every event whose exact class is one of the listed classes.
    Subscription onAll(std::function<void(const Event &)> callback, std::vector<std::type_index> types);
    template <typename... Ts>
    Subscription onAll(std::function<void(const Event &)> callback)
    {
        return onAll(std::move(callback), {std::type_index(typeid(Ts))...});
    }

private:
    using Callback = std::function<void(const Event &)>;
    struct Pending {
        std::shared_ptr<const Event> event;
        std::vector<quint64> recipients;
    };

    Subscription subscribe(Callback callback);
    void drain();

    std::shared_ptr<std::map<quint64, Callback>> m_subscribers = std::make_shared<std::map<quint64, Callback>>();
    quint64 m_nextId = 0;
    std::deque<Pending> m_queue;
    bool m_drainScheduled = false;
    QObject m_context;
    Subscription m_logSubscription;
};

extern const Provider<EventBus> eventBusProvider;

// Recomputes the provider that owns `ref` whenever an event of one of the listed classes
// arrives; the subscription ends with the provider.
template <typename... Ts>
void listenAndRefresh(Ref &ref)
{
    std::weak_ptr<Ref> weak = ref.weak_from_this();
    auto subscription = std::make_shared<Subscription>(ref.read(eventBusProvider)->onAll<Ts...>([weak](const Event &) {
        if (auto alive = weak.lock(); alive && alive->mounted())
            alive->invalidateSelf();
    }));
    ref.onDispose([subscription] { subscription->cancel(); });
}

} // namespace qly
