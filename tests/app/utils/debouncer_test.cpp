// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/utils/debouncer.h"
#include "app/utils/memory_release.h"
#include "support/test_support.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace qly;
using namespace std::chrono_literals;

TEST(Debouncer, ABurstRunsOnlyTheLastActionOneIntervalAfterTheLastCall)
{
    Debouncer debouncer(150ms);
    QStringList ran;
    QStringList dropped;
    QElapsedTimer sinceLast;
    qint64 firedAfter = -1;
    for (const QString name : {"l", "li", "liv"}) {
        debouncer.run(
            [&, name] {
                ran << name;
                firedAfter = sinceLast.elapsed();
            },
            [&, name] { dropped << name; });
        sinceLast.start();
        QTest::qWait(10);
    }
    ASSERT_TRUE(test::waitUntil([&] { return !ran.isEmpty(); }));
    EXPECT_FALSE(debouncer.isPending()) << "nothing is left to run";
    EXPECT_EQ(ran, QStringList{"liv"});
    EXPECT_EQ(dropped, (QStringList{"l", "li"})) << "each replaced action is told, the one that ran is not";
    EXPECT_GE(firedAfter, 150);
}

TEST(Debouncer, RunInstantCancelsThePendingActionAndYieldsTheResult)
{
    Debouncer debouncer(20ms);
    bool pendingRan = false;
    int droppedCount = 0;
    debouncer.run([&] { pendingRan = true; }, [&] { ++droppedCount; });
    EXPECT_TRUE(debouncer.isPending());
    EXPECT_EQ(debouncer.runInstant([] { return 7; }), 7);
    EXPECT_FALSE(debouncer.isPending()) << "the cancelled action can no longer run";
    EXPECT_EQ(droppedCount, 1);
    debouncer.cancel();
    EXPECT_EQ(droppedCount, 1) << "cancelling with nothing pending tells nobody";
    test::settle();
    EXPECT_FALSE(pendingRan);
}

// Closing many tabs in a row hands the freed memory back once, after the program is quiet.
TEST(MemoryRelease, ABurstOfReleasesRunsOnceAfterTheLastCall)
{
    const int before = freedMemoryReleases();
    for (int i = 0; i < 3; ++i) {
        releaseFreedMemorySoon();
        QTest::qWait(20);
    }
    EXPECT_EQ(freedMemoryReleases(), before) << "not while the calls go on";
    ASSERT_TRUE(test::waitUntil([&] { return freedMemoryReleases() != before; }));
    QTest::qWait(250);
    EXPECT_EQ(freedMemoryReleases(), before + 1);
}
