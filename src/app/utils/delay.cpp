// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "delay.h"

#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace qly {

QCoro::Task<> delayFor(std::chrono::milliseconds duration)
{
    auto timer = std::make_unique<QTimer>();
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(true);
    timer->start(duration);
    co_await qCoro(timer.get(), &QTimer::timeout);
}

} // namespace qly
