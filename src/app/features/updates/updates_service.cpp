// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "updates_service.h"
#include "app/features/annotations/mark_keeper.h"
#include "app/shared/services/api_client.h"
#include "app/shared/services/content_update.h"
#include "app/shared/services/local_db.h"
#include "app/utils/event_bus.h"
#include "app/utils/logger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

#include <stdexcept>

namespace qly {

const Provider<UpdatesService> updatesServiceProvider{
    QStringLiteral("updatesServiceProvider"),
    [](Ref &ref) {
        return std::make_shared<UpdatesServiceImpl>(ref.watch(baseApiClientProvider), ref.watch(localDbProvider),
                                                    ref.read(eventBusProvider));
    },
};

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

ParsedUpdate parseUpdateReply(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (!document.isObject())
        return {std::nullopt, QStringLiteral("the update reply is not a JSON object (%1)").arg(error.errorString())};
    const QJsonObject object = document.object();
    const QJsonValue newKey = object.value(QStringLiteral("key"));
    const QJsonValue data = object.value(QStringLiteral("data"));
    if (!newKey.isString())
        return {std::nullopt, QStringLiteral("the update has no key")};
    if (!data.isArray())
        return {std::nullopt, QStringLiteral("the update has no list of statements")};
    UpdateSet update{newKey.toString(), {}};
    const QJsonArray statements = data.toArray();
    update.statements.reserve(statements.size());
    for (const QJsonValue &statement : statements) {
        if (!statement.isString())
            return {std::nullopt, QStringLiteral("the update holds a statement that is not text")};
        update.statements << statement.toString();
    }
    return {std::move(update), {}};
}

QCoro::Task<UpdateSet> UpdatesServiceImpl::downloadUpdates()
{
    auto api = m_api;
    const qint64 cap = m_limits.replyBytes;
    const QString key = co_await updateKey();
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("r_key"), key);
    ApiReply reply;
    try {
        reply = co_await api->getBytes(QStringLiteral("/updates/download/"), query, cap);
    } catch (const ReplyTooLargeException &) {
        throw AppException(
            QStringLiteral("The update is larger than %1, more than this reader accepts, so nothing was changed")
                .arg(readableBytes(cap)));
    }
    // Decoding tens of megabytes would hold the window still: it happens on a worker.
    QFuture<ParsedUpdate> parsing = QtConcurrent::run(parseUpdateReply, std::move(reply.body));
    ParsedUpdate parsed = co_await std::move(parsing);
    if (!parsed.update)
        throw std::runtime_error(parsed.error.toStdString());
    co_return std::move(*parsed.update);
}

QCoro::Task<QStringList> UpdatesServiceImpl::applyUpdates(UpdateSet update,
                                                          std::function<void(int position, int total)> progress)
{
    auto db = m_db;
    auto bus = m_bus;
    const MarkKeeper marks;
    QCoro::Task<> running = db->runUpdate(update.statements, update.key, std::move(progress), m_limits, marks.hook());
    co_await std::move(running);
    bus->emit(UpdateEvent());
    co_return marks.notices();
}

} // namespace qly
