#include "app/utils/debouncer.h"
#include "support/test_support.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace qly;
using namespace std::chrono_literals;

TEST(Debouncer, ABurstRunsOnlyTheLastActionOneIntervalAfterTheLastCall)
{
    Debouncer debouncer(150ms);
    QStringList ran;
    QElapsedTimer sinceLast;
    qint64 firedAfter = -1;
    for (const QString name : {"l", "li", "liv"}) {
        debouncer.run([&, name] {
            ran << name;
            firedAfter = sinceLast.elapsed();
        });
        sinceLast.start();
        QTest::qWait(10);
    }
    ASSERT_TRUE(test::waitUntil([&] { return !ran.isEmpty(); }));
    QTest::qWait(200);
    EXPECT_EQ(ran, QStringList{"liv"});
    EXPECT_GE(firedAfter, 150);
}

TEST(Debouncer, RunInstantCancelsThePendingActionAndYieldsTheResult)
{
    Debouncer debouncer(20ms);
    bool pendingRan = false;
    debouncer.run([&] { pendingRan = true; });
    EXPECT_TRUE(debouncer.isPending());
    EXPECT_EQ(debouncer.runInstant([] { return 7; }), 7);
    QTest::qWait(50);
    EXPECT_FALSE(pendingRan);
}
