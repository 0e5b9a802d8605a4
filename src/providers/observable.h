// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "subscription.h"

#include <QDebug>
#include <QString>

#include <optional>

namespace qly {

// A value that may be empty and tells its listeners when it changes. Used for the progress and
// message of a running action.
template <typename T>
class Observable final {
public:
    Observable() = default;
    explicit Observable(std::optional<T> value) : m_value(std::move(value)) {}
    Q_DISABLE_COPY_MOVE(Observable)

    const std::optional<T> &value() const { return m_value; }

    void setValue(std::optional<T> value)
    {
        if (value == m_value)
            return;
        m_value = std::move(value);
        m_listeners.notify(m_value);
    }

    Subscription subscribe(std::function<void(const std::optional<T> &)> listener)
    {
        return m_listeners.add(std::move(listener));
    }

    QString toString() const
    {
        QString text;
        if (m_value)
            QDebug(&text).noquote().nospace() << *m_value;
        else
            text = QStringLiteral("null");
        return QStringLiteral("Observable(%1)").arg(text);
    }

private:
    std::optional<T> m_value;
    ListenerList<const std::optional<T> &> m_listeners;
};

} // namespace qly
