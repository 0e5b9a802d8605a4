// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/utils/event_bus.h"

#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>

namespace qly {

// Shows its child unchanged and, while it is shown, calls onEvent with every event of class T
// on the bus. A new onEvent replaces the subscription.
template <typename T>
class EventListener final : public QWidget {
public:
    EventListener(std::shared_ptr<EventBus> bus, std::function<void(const T &)> onEvent, QWidget *child,
                  QWidget *parent = nullptr)
        : QWidget(parent), m_bus(std::move(bus))
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        if (child)
            layout->addWidget(child);
        setOnEvent(std::move(onEvent));
    }

    void setOnEvent(std::function<void(const T &)> onEvent) { m_subscription = m_bus->on<T>(std::move(onEvent)); }

private:
    std::shared_ptr<EventBus> m_bus;
    Subscription m_subscription;
};

} // namespace qly
