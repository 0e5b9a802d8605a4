#include "updates_service.h"
#include "app/shared/services/api_client.h"
#include "app/shared/services/local_db.h"
#include "app/utils/event_bus.h"
#include "app/utils/logger.h"

#include <QJsonArray>
#include <QJsonObject>

#include <stdexcept>

namespace qly {

const Provider<UpdatesService> updatesServiceProvider{QStringLiteral("updatesServiceProvider"), [](Ref &ref) {
    return std::make_shared<UpdatesServiceImpl>(ref.watch(baseApiClientProvider), ref.watch(localDbProvider),
                                                ref.read(eventBusProvider));
}};

const Provider<UpdatesController> updatesControllerProvider{QStringLiteral("updatesControllerProvider"), [](Ref &ref) {
    return std::make_shared<UpdatesController>(ref.read(updatesServiceProvider), ref.read(eventBusProvider));
}};

const AutoDisposeProvider<AsyncValue<std::optional<int>>> updatesCountProvider{
    QStringLiteral("updatesCountProvider"), [](Ref &ref) -> QCoro::Task<std::optional<int>> {
        listenAndRefresh<UpdateEvent>(ref);
        return [](std::shared_ptr<UpdatesService> service) -> QCoro::Task<std::optional<int>> {
            co_return co_await service->getUpdatesCount();
        }(ref.watch(updatesServiceProvider));
    }};

QCoro::Task<QString> UpdatesServiceImpl::updateKey()
{
    auto db = m_db;
    const DbRows rows = co_await db->rawQuery(QStringLiteral("SELECT val FROM xenon_config WHERE key = 'updatekey'"));
    if (rows.isEmpty() || rows.first().value(QStringLiteral("val")).typeId() != QMetaType::QString)
        throw std::runtime_error("the content database has no update key");
    co_return rows.first().value(QStringLiteral("val")).toString();
}

QCoro::Task<std::optional<int>> UpdatesServiceImpl::getUpdatesCount()
{
    auto api = m_api;
    const QString key = co_await updateKey();
    QUrlQuery query; // the key is a value: it cannot add parameters
    query.addQueryItem(QStringLiteral("r_key"), key);
    const ApiReply reply = co_await api->get(QStringLiteral("/updates/count/"), query);
    const QJsonObject body = reply.data.toObject();
    if (body.value(QStringLiteral("msg")) != QJsonValue(true))
        co_return std::nullopt;
    const QJsonValue count = body.value(QStringLiteral("count"));
    if (!count.isDouble() || count.toDouble() != double(count.toInteger()) || count.toInteger() < 0)
        throw std::runtime_error("the update count is not a whole number");
    co_return static_cast<int>(count.toInteger());
}

QCoro::Task<UpdateSet> UpdatesServiceImpl::downloadUpdates()
{
    auto api = m_api;
    const QString key = co_await updateKey();
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("r_key"), key);
    const ApiReply reply = co_await api->get(QStringLiteral("/updates/download/"), query);
    const QJsonObject body = reply.data.toObject();
    const QJsonValue newKey = body.value(QStringLiteral("key"));
    const QJsonValue data = body.value(QStringLiteral("data"));
    if (!newKey.isString())
        throw std::runtime_error("the update has no key");
    if (!data.isArray())
        throw std::runtime_error("the update has no list of statements");
    UpdateSet update{newKey.toString(), {}};
    for (const QJsonValue &statement : data.toArray()) {
        if (!statement.isString())
            throw std::runtime_error("the update holds a statement that is not text");
        update.statements << statement.toString();
    }
    co_return update;
}

QCoro::Task<> UpdatesServiceImpl::applyUpdates(UpdateSet update, std::function<void(int position, int total)> progress)
{
    auto db = m_db;
    auto bus = m_bus;
    QCoro::Task<> running = db->runUpdate(update.statements, update.key, std::move(progress));
    co_await std::move(running);
    bus->emit(UpdateEvent());
}

// Hands runAsync's task straight on (g++ 12 and temporaries in co_await).
QCoro::Task<> UpdatesController::downloadUpdates()
{
    return runAsync(
        [service = m_service, controller = this](Progress progress, Message message) -> QCoro::Task<> {
            message->setValue(QStringLiteral("Downloading updates..."));
            UpdateSet update = co_await service->downloadUpdates();
            message->setValue(QStringLiteral("Applying updates..."));
            std::function<void(int, int)> report = [progress](int position, int total) {
                const double fraction = total > 0 ? double(position) / double(total) : 0.0;
                progress->setValue(fraction);
                logInfo(QStringLiteral("Progress: ") + QString::number(fraction));
            };
            // Made before it is awaited: g++ 12 destroys a function object made inside a co_await twice.
            QCoro::Task<> applying = service->applyUpdates(std::move(update), std::move(report));
            co_await std::move(applying);
            controller->showSnackbar(QStringLiteral("Updates have been downloaded successfully"));
        },
        QStringLiteral("downloadUpdates"));
}

} // namespace qly
