// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/shared/views/circular_progress_indicator.h"
#include "app/shared/views/event_listener.h"
#include "app/shared/views/loading_progress.h"
#include "app/shared/views/navigation_event_listener.h"
#include "app/shared/views/route_stack.h"
#include "app/shared/views/snackbar_host.h"
#include "app/utils/constants.h"
#include "app/utils/event_bus.h"
#include "support/test_support.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace qly;
using namespace std::chrono_literals;

namespace {

// A window whose root route stack is driven through the bus, as at the application root.
struct Screen {
    Screen()
    {
        key->routeStack = routeStack;
        routeStack->setHome(new QLabel("home"));
        listener = new NavigationEventListener(bus, key, routeStack);
        listener->resize(900, 600);
        listener->show();
    }
    ~Screen() { delete listener; }

    LoadingProgress *loadingCard() const
    {
        Route *top = routeStack->top();
        return top ? qobject_cast<LoadingProgress *>(top->content()) : nullptr;
    }

    std::shared_ptr<EventBus> bus = std::make_shared<EventBus>();
    std::shared_ptr<RouteStackKey> key = std::make_shared<RouteStackKey>();
    RouteStack *routeStack = new RouteStack;
    NavigationEventListener *listener = nullptr;
};

} // namespace

TEST(LoadingOverlay, ShowLoadingEventsPushOverlaysThatOnlyHideLoadingRemoves)
{
    Screen screen;
    auto progress = std::make_shared<ProgressObservable>(std::optional<double>(0.999));
    auto message = std::make_shared<MessageObservable>(std::optional<QString>("Downloading updates"));
    screen.bus->emit(NavigationEvent::showLoading(progress, message));
    test::settle();

    ASSERT_EQ(screen.routeStack->routeNames(), (QStringList{"", "loading"}));
    LoadingProgress *card = screen.loadingCard();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->indicator()->centreText(), "99%");
    EXPECT_EQ(card->messageText(), "Downloading updates");
    EXPECT_EQ(screen.routeStack->top()->options().barrierColor.alpha(), qRound(255 * 0.87));

    progress->setValue(0.456);
    EXPECT_EQ(card->indicator()->centreText(), "45%") << "the card follows its observables";

    // A longer message widens the card over 300 ms, up to 400 px; the height stays 100 px.
    test::finishAnimations(screen.routeStack);
    const int before = card->width();
    EXPECT_LT(before, 400);
    EXPECT_EQ(card->height(), 100);
    message->setValue(QString("Downloading updates: the content database, its pictures and its index"));
    ASSERT_TRUE(test::waitUntil([&] { return card->width() > before; }, 1000)) << "it starts to grow";
    EXPECT_LT(card->width(), 400) << "not at once";
    test::finishAnimations(card);
    EXPECT_EQ(card->width(), 400);
    EXPECT_EQ(card->targetSize(), QSize(400, 100));
    message->setValue(QString("Downloading updates"));

    // Neither back nor a tap on the barrier closes it.
    EXPECT_FALSE(screen.routeStack->maybePop());
    test::finishAnimations(screen.routeStack); // the entrance
    QTest::mouseClick(screen.routeStack->top()->host(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(screen.routeStack, Qt::Key_Escape);
    EXPECT_EQ(screen.routeStack->depth(), 2);

    const QImage shot = screen.listener->grab().toImage();
    // A neutral dark veil: the warm page under it shows through by a shade at most.
    EXPECT_NEAR(shot.pixelColor(5, 5).red(), shot.pixelColor(5, 5).green(), 2) << "the barrier is a neutral dark veil";
    EXPECT_LT(shot.pixelColor(5, 5).lightness(), 60);
    shot.save(QStringLiteral("loading_overlay.png"));

    // Two overlays stacked over a dialog: one hideLoading removes both, the dialog stays.
    screen.routeStack->pushDialog(new QLabel("dialog"), {});
    screen.bus->emit(NavigationEvent::showLoading({}, {}));
    screen.bus->emit(NavigationEvent::showLoading({}, {}));
    screen.bus->emit(NavigationEvent::hideLoading());
    test::settle();
    EXPECT_EQ(screen.routeStack->routeNames(), (QStringList{"", "loading", ""}));
}

TEST(LoadingOverlay, WithoutProgressTheRingSpinsAndThePlaceholderMessageShows)
{
    Screen screen;
    screen.bus->emit(NavigationEvent::showLoading({}, {}));
    test::settle();
    LoadingProgress *card = screen.loadingCard();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->indicator()->isSpinning());
    EXPECT_EQ(card->indicator()->centreText(), "");
    EXPECT_EQ(card->messageText(), "Please wait");
    // A quick action: hide arrives right behind show, and both are handled in order.
    screen.bus->emit(NavigationEvent::hideLoading());
    test::settle();
    EXPECT_EQ(screen.routeStack->depth(), 1);
}

TEST(Snackbars, ColouredByTypeShownOneAtATimeAndDismissedByClickOrDownwardDrag)
{
    Screen screen;
    screen.bus->emit(NavigationEvent::snackBar(AppSnackbar::text("Selected topic not found", AppSnackbarType::error)));
    screen.bus->emit(NavigationEvent::snackBar(AppSnackbar::text("Bookmark added")));
    test::settle();

    SnackbarHost *host = screen.routeStack->snackbars();
    SnackbarView *view = host->current();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->text(), "Selected topic not found");
    EXPECT_EQ(view->background(), AppTheme::lightScheme().error);
    EXPECT_EQ(view->width(), 400);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->x(), (screen.routeStack->width() - 400) / 2) << "centred";
    EXPECT_EQ(view->geometry().bottom() + 1, screen.routeStack->height() - SnackbarHost::bottomMargin);
    EXPECT_EQ(host->queued(), 1);
    screen.listener->grab().save(QStringLiteral("snackbar_error.png"));

    QTest::mouseClick(view, Qt::LeftButton);
    test::settle();
    view = host->current();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->text(), "Bookmark added");
    EXPECT_EQ(view->background(), QColor("#4CAF50"));

    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(20, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 40), view->mapToGlobal(QPointF(20, 40)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &move);
    test::settle();
    EXPECT_EQ(host->current(), nullptr);
}

TEST(Snackbars, GoAwayByThemselvesAfterTheirDurationAndOtherSnackbarsKeepTheirLook)
{
    Screen screen;
    auto plain = std::make_shared<const Snackbar>("Plain", QColor(Qt::darkBlue), 800ms); // long enough on a busy machine
    screen.bus->emit(NavigationEvent::snackBar(plain));
    test::settle();
    ASSERT_NE(screen.routeStack->snackbars()->current(), nullptr);
    EXPECT_EQ(screen.routeStack->snackbars()->current()->background(), QColor(Qt::darkBlue));
    EXPECT_TRUE(test::waitUntil([&] { return screen.routeStack->snackbars()->current() == nullptr; }));
    EXPECT_EQ(AppSnackbar::text("x")->duration(), 4000ms);
}

TEST(NavigationEventListener, AnEventWithoutAMountedRouteStackFailsToTheZone)
{
    test::LogCapture log;
    auto bus = std::make_shared<EventBus>();
    NavigationEventListener listener(bus, std::make_shared<RouteStackKey>(), nullptr);
    bus->emit(NavigationEvent::hideLoading());
    test::settle();
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].record.message, "Error on zone");
}

TEST(RouteStack, DialogsYieldTheirPopValueAndBarrierTapsCloseDismissibleOnes)
{
    RouteStack routeStack;
    routeStack.resize(800, 600);
    routeStack.setHome(new QLabel("home"));
    routeStack.show();
    QVariant result;
    bool done = false;
    auto wait = [&]() -> QCoro::Task<> {
        result = co_await routeStack.showDialog(new QLabel("reference"));
        done = true;
    };
    auto task = wait();
    EXPECT_EQ(routeStack.depth(), 2);
    routeStack.pop(QStringLiteral("closed"));
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    EXPECT_EQ(result.toString(), "closed");

    routeStack.pushDialog(new QLabel("dismiss me"), {});
    test::finishAnimations(&routeStack);
    QTest::mouseClick(routeStack.top()->host(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(routeStack.depth(), 1);
    EXPECT_FALSE(routeStack.pop()) << "the home page is never popped";

    // Escape closes a dialog and a page over the home page (the user manual), never the home page.
    routeStack.pushPage(new QLabel("manual"), "userManual");
    routeStack.pushDialog(new QLabel("reference"), {});
    test::finishAnimations(&routeStack);
    QTest::keyClick(&routeStack, Qt::Key_Escape);
    EXPECT_EQ(routeStack.routeNames().last(), "userManual");
    QTest::keyClick(&routeStack, Qt::Key_Escape);
    EXPECT_EQ(routeStack.depth(), 1);
    QTest::keyClick(&routeStack, Qt::Key_Escape);
    EXPECT_EQ(routeStack.depth(), 1);
}

TEST(EventListener, CallsItsCallbackForItsEventClassAndSwitchesToANewOne)
{
    auto bus = std::make_shared<EventBus>();
    QStringList calls;
    auto *child = new QLabel("navigator");
    EventListener<NavigatorTabTappedEvent> listener(
        bus, [&](const NavigatorTabTappedEvent &) { calls << "first"; }, child);
    EXPECT_EQ(child->parentWidget(), &listener);
    bus->emit(NavigatorTabTappedEvent());
    bus->emit(UpdateEvent());
    test::settle();
    listener.setOnEvent([&](const NavigatorTabTappedEvent &) { calls << "second"; });
    bus->emit(NavigatorTabTappedEvent());
    test::settle();
    EXPECT_EQ(calls, (QStringList{"first", "second"}));
}
