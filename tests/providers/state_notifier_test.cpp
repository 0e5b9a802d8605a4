// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "providers/state_notifier.h"
#include "providers/observable.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace qly;

namespace {
struct Names {
    QStringList list;
};

class NamesController final : public StateNotifier<Names> {
public:
    NamesController() : StateNotifier(Names{}) {}
    void add(const QString &name)
    {
        Names next = state();
        next.list << name;
        setState(next);
    }
};
} // namespace

TEST(StateNotifier, ListenersSeeEachNewStateUntilDisposed)
{
    NamesController controller;
    QList<QStringList> seen;
    Subscription sub = controller.addListener([&](const Names &n) { seen << n.list; });
    controller.add("liver");
    controller.add("kidney");
    ASSERT_EQ(seen.size(), 3) << "the current state first, then each change";
    EXPECT_EQ(seen.last(), (QStringList{"liver", "kidney"}));

    sub.cancel();
    controller.add("heart");
    EXPECT_EQ(seen.size(), 3);

    controller.dispose();
    controller.add("lung");
    EXPECT_FALSE(controller.mounted());
    EXPECT_EQ(controller.state().list.size(), 3) << "a disposed controller ignores state changes";
}

TEST(Observable, NotifiesOnlyOnChangesAndSurvivesSelfRemoval)
{
    Observable<double> progress;
    int calls = 0;
    Subscription sub;
    sub = progress.subscribe([&](const std::optional<double> &) {
        ++calls;
        sub.cancel(); // removing itself while being notified is allowed
    });
    progress.setValue(0.5);
    progress.setValue(0.5);
    progress.setValue(0.7);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(progress.value(), 0.7);
    EXPECT_EQ(progress.toString(), "Observable(0.7)");
    EXPECT_EQ(Observable<double>().toString(), "Observable(null)");
}
