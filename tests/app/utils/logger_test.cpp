// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/utils/exception.h"
#include "app/utils/logger.h"
#include "support/test_support.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace qly;

TEST(AppLogger, InformationLinesAreDroppedAtTheRootThreshold)
{
    test::LogCapture log;
    AppLogger::instance().init();
    logInfo("----LocalDb Init----");
    EXPECT_TRUE(log.lines.empty());
}

TEST(AppLogger, DecoratesEachLevel)
{
    const QChar esc(27);
    struct Case {
        int level;
        QString expected;
    };
    const Case cases[] = {
        {LogLevel::shout, QStringLiteral("🛑 ") + esc + "[31mtext" + esc + "[0m "},
        {LogLevel::severe, QStringLiteral("🛑 ") + esc + "[31mtext" + esc + "[0m "},
        {1299, QStringLiteral("🛑 ") + esc + "[31mtext" + esc + "[0m "},
        {LogLevel::warning, QStringLiteral("⚠\uFE0F ") + esc + "[33mtext" + esc + QStringLiteral("[0m ⚠\uFE0F")},
        {LogLevel::info, esc + QStringLiteral("[34m ℹ\uFE0F text ℹ\uFE0F ") + esc + "[0m"},
        {0, esc + QStringLiteral("[34m ℹ\uFE0F text ℹ\uFE0F ") + esc + "[0m"},
        {950, "text"},
        {1300, "text"},
        {-1, "text"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AppLogger::decorate(c.level, "text"), c.expected) << c.level;
}

TEST(AppLogger, WarningAndErrorLinesArePrintedAndAnErrorValueAddsASecondLine)
{
    test::LogCapture log;
    logWarning("code: 1");
    logError("Error in LocalDbSqliteImpl.get", std::make_exception_ptr(AppException("No such table")));
    logError("plain failure");
    ASSERT_EQ(log.lines.size(), 3u);
    EXPECT_EQ(log.lines[0].record.level, LogLevel::warning);
    EXPECT_TRUE(log.lines[0].decorated.contains("\x1b[33mcode: 1"));
    EXPECT_EQ(log.lines[1].record.level, LogLevel::shout);
    EXPECT_EQ(AppLogger::recordText(log.lines[1].record), "Error in LocalDbSqliteImpl.get\nNo such table");
    EXPECT_EQ(AppLogger::recordText(log.lines[1].record).split('\n').size(), 2);
    EXPECT_EQ(AppLogger::recordText(log.lines[2].record), "plain failure");
}

// What reaches the developer log (the standard error stream): the logger's name, the record's
// time, then the decorated text.
TEST(AppLogger, TheDeveloperLogLineCarriesTheRecordsTime)
{
    QTemporaryFile captured;
    ASSERT_TRUE(captured.open());
    std::fflush(stderr);
    const int saved = ::dup(2);
    ASSERT_GE(saved, 0);
    ASSERT_GE(::dup2(captured.handle(), 2), 0);
    const QDateTime before = QDateTime::currentDateTime();
    logWarning("a line with its time");
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    captured.seek(0);
    const QString line = QString::fromUtf8(captured.readAll()).trimmed();
    static const QRegularExpression form(QStringLiteral(
        R"(^\[App Logger\] (\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}) ⚠️ \x1b\[33ma line with its time\x1b\[0m ⚠️$)"));
    const QRegularExpressionMatch match = form.match(line);
    ASSERT_TRUE(match.hasMatch()) << line.toStdString();
    const QDateTime stamped = QDateTime::fromString(match.captured(1), "yyyy-MM-dd HH:mm:ss.zzz");
    EXPECT_LE(std::abs(stamped.msecsTo(before)), 5000) << match.captured(1).toStdString();
}
