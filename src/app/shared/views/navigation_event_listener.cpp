#include "navigation_event_listener.h"
#include "app/utils/constants.h"
#include "app/utils/event_bus.h"

#include <QVBoxLayout>

#include <stdexcept>

namespace qly {

NavigationEventListener::NavigationEventListener(std::shared_ptr<EventBus> bus,
                                                 std::shared_ptr<NavigatorKey> navigatorKey, QWidget *child,
                                                 QWidget *parent)
    : QWidget(parent), m_navigatorKey(std::move(navigatorKey))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
    m_subscription = bus->on<NavigationEvent>([this](const NavigationEvent &event) { handle(event); });
}

std::shared_ptr<const Snackbar> NavigationEventListener::snackbarWithType(const std::shared_ptr<const Snackbar> &snackbar)
{
    const auto *app = dynamic_cast<const AppSnackbar *>(snackbar.get());
    if (!app)
        return snackbar;
    const QColor background =
        app->type() == AppSnackbarType::error ? AppTheme::scheme().error : successGreen;
    return std::make_shared<const Snackbar>(app->text(), background, app->duration());
}

void NavigationEventListener::handle(const NavigationEvent &event)
{
    Navigator *navigator = m_navigatorKey ? m_navigatorKey->currentState() : nullptr;
    if (!navigator)
        throw std::logic_error("NavigationEvent arrived while the root navigator is not mounted");
    switch (event.kind()) {
    case NavigationEvent::Kind::snackBar:
        navigator->showAppSnackbar(snackbarWithType(event.snackbar()));
        break;
    case NavigationEvent::Kind::showLoading:
        navigator->showLoading(event.message(), event.progress());
        break;
    case NavigationEvent::Kind::hideLoading:
        navigator->hideLoading();
        break;
    }
}

} // namespace qly
