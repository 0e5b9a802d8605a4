// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/shared/services/local_db.h"
#include "providers/async_value.h"
#include "providers/provider.h"

#include <QStringList>

#include "providers/task.h"

#include <optional>

namespace qly {

class ApiClient;
class EventBus;

// The statements of an update and the key that marks the state after them.
struct UpdateSet {
    QString key;
    QStringList statements;
};

// Brings the content database up to date from the publisher's server.
class UpdatesService {
public:
    virtual ~UpdatesService() = default;
    // The number of waiting updates, or nothing when the server gives none.
    virtual QCoro::Task<std::optional<int>> getUpdatesCount() = 0;
    virtual QCoro::Task<UpdateSet> downloadUpdates() = 0;
    // All statements and the new key in one transaction, with the reader's marks put back on every
    // body the statements changed; then UpdateEvent. Yields what the reader is to be told of marks
    // whose text the update took away (nothing when every mark was kept).
    virtual QCoro::Task<QStringList> applyUpdates(UpdateSet update,
                                                  std::function<void(int position, int total)> progress) = 0;
};

// The key and statements of a download reply's body, or why there are none. A pure function,
// run on a worker: a reply may be tens of megabytes.
struct ParsedUpdate {
    std::optional<UpdateSet> update;
    QString error;
};
ParsedUpdate parseUpdateReply(const QByteArray &body);

class UpdatesServiceImpl final : public UpdatesService {
public:
    UpdatesServiceImpl(std::shared_ptr<ApiClient> api, std::shared_ptr<LocalDb> db, std::shared_ptr<EventBus> bus,
                       UpdateLimits limits = {})
        : m_api(std::move(api)), m_db(std::move(db)), m_bus(std::move(bus)), m_limits(limits)
    {
    }
    QCoro::Task<std::optional<int>> getUpdatesCount() override;
    QCoro::Task<UpdateSet> downloadUpdates() override;
    QCoro::Task<QStringList> applyUpdates(UpdateSet update,
                                          std::function<void(int position, int total)> progress) override;

private:
    QCoro::Task<QString> updateKey();

    std::shared_ptr<ApiClient> m_api;
    std::shared_ptr<LocalDb> m_db;
    std::shared_ptr<EventBus> m_bus;
    UpdateLimits m_limits;
};

extern const Provider<UpdatesService> updatesServiceProvider;
// The number of waiting updates (or nothing); asked again after every update.
extern const AutoDisposeProvider<AsyncValue<std::optional<int>>> updatesCountProvider;

} // namespace qly
