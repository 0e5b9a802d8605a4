// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "subscription.h"

#include <QtGlobal>

namespace qly {

// Holds one immutable state record and tells its listeners whenever it is replaced.
// After dispose() the notifier ignores further state changes, so a coroutine that resumes
// after its controller was released cannot publish into a dead view.
template <typename S>
class StateNotifier {
public:
    explicit StateNotifier(S initial) : m_state(std::move(initial)) {}
    virtual ~StateNotifier() = default;
    Q_DISABLE_COPY_MOVE(StateNotifier)

    const S &state() const { return m_state; }
    bool mounted() const { return m_mounted; }

    // The listener is called with the current state at once when fireImmediately is set.
    Subscription addListener(std::function<void(const S &)> listener, bool fireImmediately = true)
    {
        if (fireImmediately)
            listener(m_state);
        return m_listeners.add(std::move(listener));
    }

    virtual void dispose() { m_mounted = false; }

protected:
    void setState(S state)
    {
        if (!m_mounted)
            return;
        m_state = std::move(state);
        m_listeners.notify(m_state);
    }

private:
    S m_state;
    bool m_mounted = true;
    ListenerList<const S &> m_listeners;
};

} // namespace qly
