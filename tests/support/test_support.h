// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/utils/exception.h"
#include "app/utils/logger.h"

#include <QAbstractAnimation>
#include <QColor>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QTcpSocket>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace qly::test {

// Runs the event loop until the condition holds or the time is up; yields the condition.
// WCAG's contrast ratio of two opaque colours.
inline double contrast(const QColor &a, const QColor &b)
{
    auto luminance = [](const QColor &c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

inline bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qSleep(1);
    }
    return true;
}

// Lets queued work (posted calls, zero timers, deferred deletes) run.
inline void settle(int turns = 5)
{
    for (int i = 0; i < turns; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Fails the test with SQLite's own message when a fixture's call did not succeed.
inline void checkSqlite(sqlite3 *db, int rc, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw std::runtime_error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
}

// Runs every animation below `root` to its end at once (and those that their ends start).
inline void finishAnimations(QObject *root)
{
    for (int round = 0; round < 20; ++round) {
        settle(1);
        bool running = false;
        for (QAbstractAnimation *animation : root->findChildren<QAbstractAnimation *>()) {
            if (animation->state() != QAbstractAnimation::Running || animation->totalDuration() < 0)
                continue;
            running = true;
            animation->setCurrentTime(animation->totalDuration());
        }
        if (!running)
            return;
    }
}

// Collects what the application logger prints while it lives, at every level.
class LogCapture final {
public:
    struct Line {
        LogRecord record;
        QString decorated;
    };

    explicit LogCapture(int threshold = LogLevel::warning) : m_previousThreshold(AppLogger::instance().threshold())
    {
        AppLogger::instance().setThreshold(threshold);
        m_previous = AppLogger::instance().setSink([this](const LogRecord &record, const QString &decorated) {
            lines.push_back({record, decorated});
        });
    }
    ~LogCapture()
    {
        AppLogger::instance().setSink(m_previous);
        AppLogger::instance().setThreshold(m_previousThreshold);
    }
    bool contains(const QString &fragment) const
    {
        for (const Line &line : lines)
            if (line.decorated.contains(fragment))
                return true;
        return false;
    }

    std::vector<Line> lines;

private:
    AppLogger::Sink m_previous;
    int m_previousThreshold;
};

// Awaits a task from plain test code by running the event loop until it ends; its failure is
// rethrown here. (QCoro::waitFor of this QCoro version never returns when the task throws.)
template <typename T>
T await(QCoro::Task<T> task, int timeoutMs = 10000)
{
    bool done = false;
    std::exception_ptr failure;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                result = true;
            } else {
                result = co_await std::move(task);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    };
    auto running = runner();
    if (!waitUntil([&] { return done; }, timeoutMs))
        throw std::runtime_error("the awaited task did not finish in time");
    if (failure)
        std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

// This process's resident memory in KB (Linux), for checks that something was not kept.
inline qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Writes up to `megabytes` MB to a connected socket, a megabyte at a time, until the peer closes it.
inline void sendUntilClosed(QTcpSocket &socket, int megabytes)
{
    const QByteArray chunk(1 << 20, 'x');
    for (int i = 0; i < megabytes && socket.state() == QAbstractSocket::ConnectedState; ++i) {
        socket.write(chunk);
        while (socket.bytesToWrite() > 0 && socket.state() == QAbstractSocket::ConnectedState) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            socket.waitForBytesWritten(5);
        }
    }
}

// The message of the AppException a task fails with, or "no failure".
inline QString failureMessage(QCoro::Task<> task)
{
    try {
        await(std::move(task));
    } catch (const AppException &e) {
        return e.message();
    }
    return QStringLiteral("no failure");
}

} // namespace qly::test
