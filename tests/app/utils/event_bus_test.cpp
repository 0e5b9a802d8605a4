// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/utils/event_bus.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace qly;

namespace {
class NamedEvent : public Event {
public:
    explicit NamedEvent(QString name) : m_name(std::move(name)) {}
    QString toString() const override { return "NamedEvent(" + m_name + ")"; }
    const QString &name() const { return m_name; }

private:
    QString m_name;
};
class SpecialEvent final : public NamedEvent {
public:
    using NamedEvent::NamedEvent;
};
} // namespace

TEST(EventBus, DeliversLaterAndInEmissionOrder)
{
    EventBus bus;
    QStringList seen;
    Subscription sub = bus.on<NamedEvent>([&](const NamedEvent &e) {
        seen << e.name();
        if (e.name() == "a")
            bus.emit(NamedEvent("from-callback"));
    });
    bus.emit(NamedEvent("a"));
    bus.emit(NamedEvent("b"));
    bus.emit(SpecialEvent("c"));
    EXPECT_TRUE(seen.isEmpty()) << "emit returns before anyone is called";
    test::settle();
    EXPECT_EQ(seen, (QStringList{"a", "b", "c", "from-callback"}));
}

TEST(EventBus, OnMatchesSubclassesWhileOnAllMatchesExactClasses)
{
    EventBus bus;
    QStringList byOn, byOnAll;
    Subscription a = bus.on<NamedEvent>([&](const NamedEvent &e) { byOn << e.name(); });
    Subscription b = bus.onAll<NamedEvent, UpdateEvent>([&](const Event &e) { byOnAll << e.toString(); });
    bus.emit(NamedEvent("plain"));
    bus.emit(SpecialEvent("special"));
    bus.emit(UpdateEvent());
    bus.emit(NotesRefreshEvent());
    test::settle();
    EXPECT_EQ(byOn, (QStringList{"plain", "special"}));
    EXPECT_EQ(byOnAll, (QStringList{"NamedEvent(plain)", "UpdateEvent()"}));
}

TEST(EventBus, LateSubscribersMissEarlierEventsAndCancelledOnesGetNothing)
{
    EventBus bus;
    int early = 0, late = 0, cancelled = 0;
    Subscription e = bus.on<UpdateEvent>([&](const UpdateEvent &) { ++early; });
    Subscription c = bus.on<UpdateEvent>([&](const UpdateEvent &) { ++cancelled; });
    bus.emit(UpdateEvent());
    Subscription l = bus.on<UpdateEvent>([&](const UpdateEvent &) { ++late; });
    c.cancel();
    test::settle();
    EXPECT_EQ(early, 1);
    EXPECT_EQ(late, 0);
    EXPECT_EQ(cancelled, 0);
}

TEST(EventBus, LogsEveryEventAtInformationLevel)
{
    test::LogCapture log(0);
    EventBus bus;
    bus.emit(BookmarksRefreshEvent());
    test::settle();
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].record.message, "---Event arrived: BookmarksRefreshEvent()---");
    EXPECT_EQ(log.lines[0].record.level, LogLevel::info);
}

TEST(EventBus, ListenAndRefreshRecomputesOnTheListedEventsUntilTheProviderIsDisposed)
{
    int builds = 0;
    const AutoDisposeProvider<int> counted{[&](Ref &ref) {
        listenAndRefresh<UpdateEvent, NotesRefreshEvent>(ref);
        return std::make_shared<int>(++builds);
    }};
    ProviderContainer container;
    auto bus = container.read(eventBusProvider);
    QList<int> seen;
    auto sub = std::make_optional(container.listen(counted, [&](const std::shared_ptr<int> &v) { seen << *v; }));
    for (const auto &event : std::vector<std::shared_ptr<const Event>>{std::make_shared<UpdateEvent>(),
                                                                       std::make_shared<BookmarksRefreshEvent>(),
                                                                       std::make_shared<NotesRefreshEvent>()}) {
        bus->emitEvent(event);
        test::settle();
    }
    EXPECT_EQ(seen, (QList<int>{2, 3})) << "unlisted events change nothing";

    sub.reset();
    test::settle();
    EXPECT_FALSE(container.exists(counted));
    bus->emit(UpdateEvent());
    test::settle();
    EXPECT_EQ(builds, 3) << "the subscription ended with the provider";
}
