// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/utils/exception.h"
#include "app/utils/navigation.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotimer.h>

using namespace qly;
using namespace std::chrono_literals;

namespace {

class TopicController final : public NavigationController {
public:
    explicit TopicController(std::shared_ptr<EventBus> bus) : m_bus(std::move(bus)) {}

protected:
    std::shared_ptr<EventBus> eventBus() const override { return m_bus; }
    QString controllerName() const override { return QStringLiteral("TopicController"); }

private:
    std::shared_ptr<EventBus> m_bus;
};

// Records the navigation events in arrival order.
struct EventLog {
    explicit EventLog(EventBus &bus)
        : sub(bus.on<NavigationEvent>([this](const NavigationEvent &e) { events.push_back(e); }))
    {
    }
    QStringList kinds() const
    {
        QStringList result;
        for (const auto &e : events)
            result << e.toString().section('.', 1).section('(', 0, 0);
        return result;
    }
    std::vector<NavigationEvent> events;
    Subscription sub;
};

NavigationController::Action failingWith(std::exception_ptr error)
{
    return [error](auto, auto) -> QCoro::Task<> {
        co_await QCoro::sleepFor(1ms);
        std::rethrow_exception(error);
    };
}

} // namespace

TEST(RunAsync, SuccessShowsThenHidesTheOverlay)
{
    auto bus = std::make_shared<EventBus>();
    EventLog log(*bus);
    TopicController controller(bus);
    bool ran = false;
    test::await(controller.runAsync(
        [&](NavigationController::Progress progress, auto) -> QCoro::Task<> {
            progress->setValue(0.5);
            ran = true;
            co_return;
        },
        "print"));
    test::settle();
    EXPECT_TRUE(ran);
    EXPECT_EQ(log.kinds(), (QStringList{"showLoading", "hideLoading"}));
    EXPECT_EQ(log.events.front().progress()->value(), 0.5);
}

TEST(RunAsync, AnAppExceptionBecomesARedSnackbarAndIsPassedOnWithoutLogging)
{
    test::LogCapture logged;
    auto bus = std::make_shared<EventBus>();
    EventLog log(*bus);
    TopicController controller(bus);
    try {
        test::await(controller.runAsync(failingWith(std::make_exception_ptr(AppException("Selected topic not found"))),
                                        "print"));
        FAIL() << "the failure must reach the caller";
    } catch (const AppException &e) {
        EXPECT_EQ(e.message(), "Selected topic not found");
    }
    test::settle();
    ASSERT_EQ(log.kinds(), (QStringList{"showLoading", "snackBar", "hideLoading"}));
    const auto *snackbar = dynamic_cast<const AppSnackbar *>(log.events[1].snackbar().get());
    ASSERT_NE(snackbar, nullptr);
    EXPECT_EQ(snackbar->text(), "Selected topic not found");
    EXPECT_EQ(snackbar->type(), AppSnackbarType::error);
    EXPECT_TRUE(logged.lines.empty());
}

TEST(RunAsync, AnyOtherFailureIsLoggedWithTheControllerAndActionNameAndShowsNoSnackbar)
{
    test::LogCapture logged;
    auto bus = std::make_shared<EventBus>();
    EventLog log(*bus);
    TopicController controller(bus);
    EXPECT_THROW(test::await(controller.runAsync(
                     failingWith(std::make_exception_ptr(std::runtime_error("disk on fire"))), "print")),
                 std::runtime_error);
    test::settle();
    EXPECT_EQ(log.kinds(), (QStringList{"showLoading", "hideLoading"}));
    ASSERT_EQ(logged.lines.size(), 1u);
    EXPECT_EQ(logged.lines[0].record.message, "Error while executing TopicController.print");
    EXPECT_EQ(logged.lines[0].record.error, "disk on fire");
}

TEST(RunAsync, WithoutLoadingNoOverlayEventIsSentOnSuccessOrFailure)
{
    auto bus = std::make_shared<EventBus>();
    EventLog log(*bus);
    TopicController controller(bus);
    test::await(controller.runAsync([](auto, auto) -> QCoro::Task<> { co_return; }, "addNote", false));
    EXPECT_THROW(test::await(controller.runAsync(failingWith(std::make_exception_ptr(AppException("No such table"))),
                                                 "deleteNote", false)),
                 AppException);
    test::settle();
    EXPECT_EQ(log.kinds(), (QStringList{"snackBar"}));
}

TEST(NavigationEvent, TextFormsAndEquality)
{
    auto snackbar = AppSnackbar::text("Saved");
    auto progress = std::make_shared<ProgressObservable>();
    auto message = std::make_shared<MessageObservable>(std::optional<QString>("Downloading"));
    EXPECT_EQ(NavigationEvent::snackBar(snackbar).toString(),
              "NavigationEvent<dynamic>.snackBar(snackbar: AppSnackbar(text: Saved, type: AppSnackbarType.success))");
    EXPECT_EQ(NavigationEvent::showLoading(progress, message).toString(),
              "NavigationEvent<dynamic>.showLoading(progress: Observable(null), message: Observable(Downloading))");
    EXPECT_EQ(NavigationEvent::hideLoading().toString(), "NavigationEvent<dynamic>.hideLoading()");

    EXPECT_EQ(NavigationEvent::snackBar(snackbar), NavigationEvent::snackBar(snackbar));
    EXPECT_FALSE(NavigationEvent::snackBar(snackbar) == NavigationEvent::snackBar(AppSnackbar::text("Saved")))
        << "payloads compare by identity";
    EXPECT_EQ(NavigationEvent::hideLoading(), NavigationEvent::hideLoading());
}
