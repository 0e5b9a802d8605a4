// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace qly {

// Owns one registration (a listener, a bus subscription, ...). Cancelling, moving over or
// destroying it ends the registration; a subscription that outlives its source is harmless.
class Subscription final {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    Subscription(Subscription &&other) noexcept : m_cancel(std::exchange(other.m_cancel, nullptr)) {}
    Subscription &operator=(Subscription &&other) noexcept
    {
        if (this != &other) {
            cancel();
            m_cancel = std::exchange(other.m_cancel, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    ~Subscription() { cancel(); }

    void cancel()
    {
        if (auto cancel = std::exchange(m_cancel, nullptr))
            cancel();
    }
    bool isActive() const { return static_cast<bool>(m_cancel); }

private:
    std::function<void()> m_cancel;
};

// A list of callbacks that may be added to and removed from while it is being notified.
// A listener removed during a notification is not called afterwards; one added during a
// notification is first called by the next one.
template <typename... Args>
class ListenerList final {
public:
    using Callback = std::function<void(Args...)>;

    Subscription add(Callback callback)
    {
        const quint64 id = ++m_state->nextId;
        m_state->callbacks.emplace(id, std::move(callback));
        std::weak_ptr<State> weak = m_state;
        return Subscription([weak, id] {
            if (auto state = weak.lock())
                state->callbacks.erase(id);
        });
    }

    void notify(Args... args) const
    {
        // Keeps the state alive even if a callback destroys the list's owner.
        const std::shared_ptr<State> state = m_state;
        std::vector<quint64> ids;
        ids.reserve(state->callbacks.size());
        for (const auto &entry : state->callbacks)
            ids.push_back(entry.first);
        for (quint64 id : ids) {
            auto it = state->callbacks.find(id);
            if (it == state->callbacks.end())
                continue;
            Callback callback = it->second; // a copy: the callback may remove itself
            callback(args...);
        }
    }

    bool isEmpty() const { return m_state->callbacks.empty(); }
    std::size_t size() const { return m_state->callbacks.size(); }

private:
    struct State {
        quint64 nextId = 0;
        std::map<quint64, Callback> callbacks;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace qly
