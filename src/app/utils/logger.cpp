// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "logger.h"
#include "exception.h"

#include <cstdio>

namespace qly {

namespace {
const QChar esc(27);
}

AppLogger &AppLogger::instance()
{
    static AppLogger logger;
    return logger;
}

void AppLogger::init()
{
    m_threshold = LogLevel::warning;
}

AppLogger::Sink AppLogger::setSink(Sink sink)
{
    return std::exchange(m_sink, std::move(sink));
}

QString AppLogger::recordText(const LogRecord &record)
{
    if (!record.hasError)
        return record.message;
    return record.message + QLatin1Char('\n') + record.error;
}

QString AppLogger::decorate(int level, const QString &text)
{
    if (level >= 1000 && level <= 1299)
        return QStringLiteral("🛑 ") + esc + QStringLiteral("[31m") + text + esc + QStringLiteral("[0m ");
    if (level == 900)
        return QStringLiteral("⚠️ ") + esc + QStringLiteral("[33m") + text + esc + QStringLiteral("[0m ⚠️");
    if (level >= 0 && level <= 899)
        return esc + QStringLiteral("[34m ℹ️ ") + text + QStringLiteral(" ℹ️ ") + esc + QStringLiteral("[0m");
    return text;
}

void AppLogger::log(LogRecord record)
{
    if (record.level < m_threshold)
        return;
    if (!record.time.isValid())
        record.time = QDateTime::currentDateTime();
    const QString decorated = decorate(record.level, recordText(record));
    if (m_sink) {
        m_sink(record, decorated);
        return;
    }
    // The developer log carries the record's time, to the millisecond.
    QString line = QStringLiteral("[%1] %2 %3")
                       .arg(name(), record.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")), decorated);
    if (!record.stackTrace.isEmpty())
        line += QLatin1Char('\n') + record.stackTrace;
    line += QLatin1Char('\n');
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

void logInfo(const QString &message)
{
    AppLogger::instance().log({LogLevel::info, message, {}, false, {}, {}});
}

void logWarning(const QString &message)
{
    AppLogger::instance().log({LogLevel::warning, message, {}, false, {}, {}});
}

void logError(const QString &message, const std::exception_ptr &error, const QString &stackTrace)
{
    AppLogger::instance().log(
        {LogLevel::shout, message, error ? errorText(error) : QString(), bool(error), stackTrace, {}});
}

void logError(const QString &message, const QString &error, const QString &stackTrace)
{
    AppLogger::instance().log({LogLevel::shout, message, error, true, stackTrace, {}});
}

void LoggerObserver::didUpdateProvider(const ProviderBase &provider, const std::any &, const std::any &next)
{
    if (std::exception_ptr error = provider.asyncError(next))
        logError(QStringLiteral("didUpdateProvider: ") + provider.name(), error);
}

void LoggerObserver::providerDidFail(const ProviderBase &provider, std::exception_ptr error)
{
    logError(QStringLiteral("providerDidFail: ") + provider.name(), error);
}

} // namespace qly
