// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/shared/models/topic.h"
#include "providers/provider.h"

#include "providers/task.h"

#include <functional>

namespace qly {

// A forward declaration is enough, as this header only holds a shared_ptr to the type.
class LocalDb;

// The children of the root "Biochemical Pathways", which the browse tree shows in a fixed order.
inline constexpr qint64 pathwaysRootId = 6309;
const QList<Topic> &pathwayTopics();

class TopicService {
public:
    virtual ~TopicService() = default;
    virtual QCoro::Task<Topic> byId(qint64 id) = 0;
    virtual QCoro::Task<QList<Topic>> byParent(qint64 parentId) = 0;
    virtual QCoro::Task<bool> haveChildren(qint64 id) = 0;
    virtual QCoro::Task<bool> isTopic(qint64 id) = 0;
    virtual QCoro::Task<Reference> referenceById(qint64 id) = 0;
    // `body` is taken by value so that the coroutine frame owns it; a reference could dangle once
    // the task suspends.
    virtual QCoro::Task<Topic> updateTopicContent(qint64 id, QString body) = 0;
};

class LocalDbTopicServiceImpl final : public TopicService {
public:
    // `closeTab` closes the workspace tab of a topic that turned out to be missing.
    LocalDbTopicServiceImpl(std::shared_ptr<LocalDb> db, std::function<void(qint64)> closeTab);

    QCoro::Task<Topic> byId(qint64 id) override;
    QCoro::Task<QList<Topic>> byParent(qint64 parentId) override;
    QCoro::Task<bool> haveChildren(qint64 id) override;
    QCoro::Task<bool> isTopic(qint64 id) override;
    QCoro::Task<Reference> referenceById(qint64 id) override;
    QCoro::Task<Topic> updateTopicContent(qint64 id, QString body) override;

private:
    std::shared_ptr<LocalDb> m_db;
    std::function<void(qint64)> m_closeTab;
};

extern const Provider<TopicService> topicServiceProvider;
extern const AutoDisposeFamily<qint64, AsyncValue<QList<Topic>>> topicsByParentProvider;
extern const AutoDisposeFamily<qint64, AsyncValue<bool>> topicHaveChildrenProvider;
extern const AutoDisposeFamily<qint64, AsyncValue<bool>> isTopicProvider;
extern const AutoDisposeFamily<qint64, AsyncValue<Reference>> referenceByIdProvider;

} // namespace qly
