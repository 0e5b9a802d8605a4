// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "providers/provider.h"
#include "support/test_support.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <stdexcept>

using namespace qly;
using namespace std::chrono_literals;

namespace {

struct Counter {
    int value = 0;
};

// Records what the observer hooks see.
struct RecordingObserver final : ProviderObserver {
    QStringList events;
    void didAddProvider(const ProviderBase &p, const std::any &) override { events << "add " + p.name(); }
    void didUpdateProvider(const ProviderBase &p, const std::any &, const std::any &) override
    {
        events << "update " + p.name();
    }
    void didDisposeProvider(const ProviderBase &p) override { events << "dispose " + p.name(); }
    void providerDidFail(const ProviderBase &p, std::exception_ptr) override { events << "fail " + p.name(); }
};

} // namespace

TEST(ProviderContainer, PlainProviderIsCreatedLazilyOnceAndDisposedWithTheContainer)
{
    int builds = 0;
    int disposals = 0;
    const Provider<Counter> counter{
        "counter",
        [&](Ref &ref) {
            ++builds;
            ref.onDispose([&] { ++disposals; });
            return std::make_shared<Counter>();
        },
    };
    {
        ProviderContainer container;
        EXPECT_FALSE(container.exists(counter));
        EXPECT_EQ(builds, 0);
        auto first = container.read(counter);
        auto second = container.read(counter);
        EXPECT_EQ(first, second);
        test::settle();
        EXPECT_TRUE(container.exists(counter)) << "plain providers live as long as the container";
        EXPECT_EQ(builds, 1);
        EXPECT_EQ(disposals, 0);
    }
    EXPECT_EQ(disposals, 1);
}

TEST(ProviderContainer, AutoDisposeProviderIsDisposedOnTheNextTurnAfterTheLastListenerLeaves)
{
    int builds = 0;
    int disposals = 0;
    const AutoDisposeProvider<Counter> counter{[&](Ref &ref) {
        ++builds;
        ref.onDispose([&] { ++disposals; });
        return std::make_shared<Counter>();
    }};
    ProviderContainer container;
    Subscription first = container.listen(counter, [](const auto &) {});
    Subscription second = container.listen(counter, [](const auto &) {});
    EXPECT_EQ(builds, 1);

    first.cancel();
    test::settle();
    EXPECT_TRUE(container.exists(counter)) << "one listener is left";

    second.cancel();
    EXPECT_TRUE(container.exists(counter)) << "disposal waits for the next turn of the event loop";
    EXPECT_EQ(disposals, 0);
    test::settle();
    EXPECT_FALSE(container.exists(counter));
    EXPECT_EQ(disposals, 1);

    // A listener that comes back within the same turn keeps the instance.
    Subscription third = container.listen(counter, [](const auto &) {});
    third.cancel();
    Subscription fourth = container.listen(counter, [](const auto &) {});
    test::settle();
    EXPECT_TRUE(container.exists(counter));
    EXPECT_EQ(builds, 2);
}

TEST(ProviderContainer, ReadingAnAutoDisposeProviderWithoutListeningDisposesItAfterwards)
{
    int disposals = 0;
    const AutoDisposeProvider<Counter> counter{[&](Ref &ref) {
        ref.onDispose([&] { ++disposals; });
        return std::make_shared<Counter>();
    }};
    ProviderContainer container;
    container.read(counter);
    test::settle();
    EXPECT_FALSE(container.exists(counter));
    EXPECT_EQ(disposals, 1);
}

TEST(ProviderContainer, FamilyMembersWithEqualKeysShareOneInstance)
{
    QList<qint64> built;
    const AutoDisposeFamily<qint64, Counter> byId{[&](Ref &, const qint64 &id) {
        built << id;
        return std::make_shared<Counter>(Counter{static_cast<int>(id)});
    }};
    ProviderContainer container;
    Subscription a = container.listen(byId(6309), [](const auto &) {});
    Subscription b = container.listen(byId(6309), [](const auto &) {});
    Subscription c = container.listen(byId(830), [](const auto &) {});
    EXPECT_EQ(container.read(byId(6309)), container.read(byId(6309)));
    EXPECT_NE(container.read(byId(6309)), container.read(byId(830)));
    EXPECT_EQ(container.read(byId(830))->value, 830);
    EXPECT_EQ(built, (QList<qint64>{6309, 830}));

    c.cancel();
    test::settle();
    EXPECT_FALSE(container.exists(byId(830)));
    EXPECT_TRUE(container.exists(byId(6309)));
}

TEST(ProviderContainer, InvalidatingADependencyRecomputesWatchersAndNotifiesListeners)
{
    int sourceBuilds = 0;
    int derivedBuilds = 0;
    const Provider<Counter> source{[&](Ref &) { return std::make_shared<Counter>(Counter{++sourceBuilds * 10}); }};
    const AutoDisposeProvider<Counter> derived{[&](Ref &ref) {
        ++derivedBuilds;
        return std::make_shared<Counter>(Counter{ref.watch(source)->value + 1});
    }};
    ProviderContainer container;
    QList<int> seen;
    Subscription sub = container.listen(derived, [&](const std::shared_ptr<Counter> &c) { seen << c->value; });
    EXPECT_EQ(container.read(derived)->value, 11);

    container.invalidate(source);
    EXPECT_EQ(seen, (QList<int>{21})) << "the watcher is recomputed at once while it is listened to";
    EXPECT_EQ(derivedBuilds, 2);

    // An unwatched provider is only marked: it is recomputed on its next read.
    sub.cancel();
    test::settle();
    container.invalidate(source);
    EXPECT_EQ(sourceBuilds, 2);
    EXPECT_EQ(container.read(source)->value, 30);
    EXPECT_EQ(sourceBuilds, 3);
}

TEST(ProviderContainer, AWatcherKeepsItsAutoDisposeDependencyAliveAndReleasesItWhenDisposed)
{
    int leafDisposals = 0;
    const AutoDisposeProvider<Counter> leaf{[&](Ref &ref) {
        ref.onDispose([&] { ++leafDisposals; });
        return std::make_shared<Counter>();
    }};
    const AutoDisposeProvider<Counter> middle{[&](Ref &ref) { return ref.watch(leaf); }};
    ProviderContainer container;
    Subscription sub = container.listen(middle, [](const auto &) {});
    test::settle();
    EXPECT_TRUE(container.exists(leaf));
    sub.cancel();
    test::settle();
    EXPECT_FALSE(container.exists(middle));
    EXPECT_FALSE(container.exists(leaf));
    EXPECT_EQ(leafDisposals, 1);
}

TEST(ProviderContainer, AsyncProviderGoesFromLoadingToDataOrError)
{
    const AutoDisposeFamily<int, AsyncValue<int>> slowDouble{[](Ref &, const int &n) -> QCoro::Task<int> {
        co_await QCoro::sleepFor(5ms);
        if (n < 0)
            throw std::runtime_error("negative");
        co_return n * 2;
    }};
    ProviderContainer container;
    std::vector<AsyncValue<int>> states;
    Subscription ok = container.listen(
        slowDouble(21), [&](const AsyncValue<int> &v) { states.push_back(v); }, true);
    ASSERT_TRUE(states.front().isLoading());
    ASSERT_TRUE(test::waitUntil([&] { return states.size() == 2; }));
    EXPECT_EQ(states.back().value(), 42);

    AsyncValue<int> failed;
    Subscription bad = container.listen(slowDouble(-1), [&](const AsyncValue<int> &v) { failed = v; });
    ASSERT_TRUE(test::waitUntil([&] { return !failed.isLoading(); }));
    ASSERT_TRUE(failed.hasError());
    EXPECT_THROW(failed.value(), std::runtime_error);
}

TEST(ProviderContainer, ARecomputationStartedWhileAnotherIsPendingDeliversOnlyTheNewestResult)
{
    int calls = 0;
    int finished = 0;
    const Provider<AsyncValue<int>> slow{[&](Ref &) -> QCoro::Task<int> {
        const int call = ++calls;
        // The first computation ends last.
        co_await QCoro::sleepFor(call == 1 ? 80ms : 5ms);
        ++finished;
        co_return call;
    }};
    ProviderContainer container;
    std::vector<int> delivered;
    Subscription sub = container.listen(slow, [&](const AsyncValue<int> &v) {
        if (v.hasValue())
            delivered.push_back(v.value());
    });
    container.invalidate(slow);
    ASSERT_TRUE(test::waitUntil([&] { return !delivered.empty(); }));
    ASSERT_TRUE(test::waitUntil([&] { return finished == 2; })) << "the stale first computation ends too";
    test::settle();
    EXPECT_EQ(delivered, (std::vector<int>{2}));
    EXPECT_EQ(container.read(slow).value(), 2);
}

TEST(ProviderContainer, AsyncResultOfADisposedProviderIsDropped)
{
    bool finished = false;
    const AutoDisposeProvider<AsyncValue<int>> slow{[&](Ref &) -> QCoro::Task<int> {
        co_await QCoro::sleepFor(20ms);
        finished = true;
        co_return 1;
    }};
    auto observer = std::make_shared<RecordingObserver>();
    ProviderContainer container({}, {observer});
    {
        Subscription sub = container.listen(slow, [](const auto &) {});
    }
    test::settle();
    EXPECT_FALSE(container.exists(slow));
    ASSERT_TRUE(test::waitUntil([&] { return finished; }));
    test::settle();
    EXPECT_FALSE(container.exists(slow));
    EXPECT_FALSE(observer->events.join(',').contains("update")) << observer->events.join(',');
}

TEST(ProviderContainer, OverridesReplaceProvidersAndWholeFamilies)
{
    const Provider<Counter> real{[](Ref &) { return std::make_shared<Counter>(Counter{1}); }};
    const Family<int, Counter> family{[](Ref &, const int &k) { return std::make_shared<Counter>(Counter{k}); }};
    auto fake = std::make_shared<Counter>(Counter{99});
    ProviderContainer container({real.overrideWithValue(fake), family.overrideWith([](Ref &, const int &k) {
                                     return std::make_shared<Counter>(Counter{-k});
                                 })});
    EXPECT_EQ(container.read(real), fake);
    EXPECT_EQ(container.read(family(7))->value, -7);

    ProviderContainer plain;
    EXPECT_EQ(plain.read(real)->value, 1) << "an override belongs to its container only";
}

TEST(ProviderContainer, ObserversSeeAddUpdateDisposeAndFailure)
{
    bool fail = true;
    const AutoDisposeProvider<Counter> flaky{
        "flaky",
        [&](Ref &) {
            if (fail)
                throw std::runtime_error("boom");
            return std::make_shared<Counter>();
        },
    };
    auto observer = std::make_shared<RecordingObserver>();
    ProviderContainer container({}, {observer});

    EXPECT_THROW(container.read(flaky), std::runtime_error);
    EXPECT_THROW(container.read(flaky), std::runtime_error) << "the failure is kept until invalidated";
    fail = false;
    container.invalidate(flaky);
    EXPECT_NO_THROW(container.read(flaky));
    container.invalidate(flaky);
    {
        Subscription sub = container.listen(flaky, [](const auto &) {});
        container.invalidate(flaky);
    }
    test::settle();
    EXPECT_EQ(observer->events,
              (QStringList{"fail flaky", "add flaky", "update flaky", "update flaky", "dispose flaky"}));
}

TEST(ProviderContainer, LoggerObserverLogsFailedCreationAndAsyncErrors)
{
    test::LogCapture log;
    const Provider<Counter> broken{"brokenProvider",
                                   [](Ref &) -> std::shared_ptr<Counter> { throw std::runtime_error("cannot build"); }};
    const Provider<AsyncValue<int>> failing{
        "failingProvider",
        [](Ref &) -> QCoro::Task<int> {
            co_await QCoro::sleepFor(1ms);
            throw std::runtime_error("async failure");
        },
    };
    ProviderContainer container({}, {std::make_shared<LoggerObserver>()});
    EXPECT_THROW(container.read(broken), std::runtime_error);
    Subscription sub = container.listen(failing, [](const auto &) {});
    ASSERT_TRUE(test::waitUntil([&] { return container.read(failing).hasError(); }));

    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0].record.message, "providerDidFail: brokenProvider");
    EXPECT_EQ(log.lines[0].record.error, "cannot build");
    EXPECT_EQ(log.lines[1].record.message, "didUpdateProvider: failingProvider");
    EXPECT_EQ(log.lines[1].record.error, "async failure");
}

TEST(ProviderContainer, CircularDependencyIsAProgrammingError)
{
    const Provider<Counter> *first = nullptr;
    const Provider<Counter> second{[&](Ref &ref) { return ref.watch(*first); }};
    const Provider<Counter> cyclic{[&](Ref &ref) { return ref.watch(second); }};
    first = &cyclic;
    ProviderContainer container;
    EXPECT_THROW(container.read(cyclic), std::logic_error);
}

TEST(ProviderContainer, RefIsUnusableOnceItsProviderWasRebuilt)
{
    std::shared_ptr<Ref> kept;
    const Provider<Counter> source{[](Ref &) { return std::make_shared<Counter>(); }};
    const Provider<Counter> holder{[&](Ref &ref) {
        kept = ref.shared_from_this();
        return std::make_shared<Counter>();
    }};
    ProviderContainer container;
    container.read(holder);
    ASSERT_TRUE(kept->mounted());
    container.invalidate(holder);
    EXPECT_FALSE(kept->mounted());
    EXPECT_THROW(kept->read(source), std::logic_error);
}

TEST(ProviderContainer, FutureYieldsTheSettledValueOrFailsWhenTheContainerGoesFirst)
{
    QTimer gate;
    gate.setSingleShot(true);
    const Provider<AsyncValue<int>> gated{[&](Ref &) -> QCoro::Task<int> {
        co_await qCoro(&gate, &QTimer::timeout);
        co_return 7;
    }};
    const Provider<AsyncValue<int>> broken{[](Ref &) -> QCoro::Task<int> { throw std::runtime_error("no value"); }};
    const Provider<AsyncValue<int>> failsToBuild{
        [](Ref &) -> QCoro::Task<int> { throw std::logic_error("built wrongly"); }};

    {
        ProviderContainer container;
        auto value = container.future(gated);
        gate.start(0);
        EXPECT_EQ(test::await(std::move(value)), 7);
        EXPECT_THROW(test::await(container.future(broken)), std::runtime_error);
    }
    {
        auto container = std::make_optional<ProviderContainer>();
        auto value = container->future(gated);
        container.reset(); // nothing will ever settle the provider now
        EXPECT_THROW(test::await(std::move(value), 2000), ProviderDisposedError);
        gate.start(0); // the orphaned computation ends too, and its result is dropped
        test::settle(10);
    }
    ProviderContainer container;
    EXPECT_THROW(test::await(container.future(failsToBuild)), std::logic_error);
}
