// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "providers/provider.h"

#include <QDateTime>
#include <QString>

#include <exception>
#include <functional>

namespace qly {

// Level values of the log records.
namespace LogLevel {
inline constexpr int info = 800;
inline constexpr int warning = 900;
inline constexpr int severe = 1000;
inline constexpr int shout = 1200;
} // namespace LogLevel

struct LogRecord {
    int level = LogLevel::info;
    QString message;
    QString error; // the error's text form; empty when there is none
    bool hasError = false;
    QString stackTrace;
    QDateTime time;
};

// The application's logger ("App Logger"). Records below the threshold are dropped; the rest
// are decorated per level and written to standard error, or to a sink installed by tests.
class AppLogger final {
public:
    using Sink = std::function<void(const LogRecord &record, const QString &decorated)>;

    static AppLogger &instance();
    static QString name() { return QStringLiteral("App Logger"); }

    // Sets the threshold to WARNING.
    void init();
    void log(LogRecord record);
    void setThreshold(int level) { m_threshold = level; }
    int threshold() const { return m_threshold; }
    // Replaces where records go (null: standard error). Yields the previous sink.
    Sink setSink(Sink sink);

    // The record's text: the message, then a line with the error when there is one.
    static QString recordText(const LogRecord &record);
    static QString decorate(int level, const QString &text);

private:
    AppLogger() = default;
    int m_threshold = LogLevel::warning;
    Sink m_sink;
};

void logInfo(const QString &message);
void logWarning(const QString &message);
void logError(const QString &message, const std::exception_ptr &error = nullptr, const QString &stackTrace = {});
void logError(const QString &message, const QString &error, const QString &stackTrace = {});

// Logs providers that fail while being created and asynchronous providers that turn to error.
class LoggerObserver final : public ProviderObserver {
public:
    void didUpdateProvider(const ProviderBase &provider, const std::any &previous, const std::any &next) override;
    void providerDidFail(const ProviderBase &provider, std::exception_ptr error) override;
};

} // namespace qly
