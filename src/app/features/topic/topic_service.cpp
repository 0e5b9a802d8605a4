// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "topic_service.h"
#include "app/shared/services/local_db.h"
#include "app/shared/workspace/workspace.h"

#include <QTimer>
#include "app/utils/event_bus.h"
#include "app/utils/exception.h"

#include <stdexcept>

namespace qly {

namespace {

qint64 integer(const DbRow &row, const QString &column)
{
    const QVariant value = row.value(column);
    if (value.typeId() != QMetaType::LongLong && value.typeId() != QMetaType::Int)
        throw std::invalid_argument(("column " + column + " is not an integer").toStdString());
    return value.toLongLong();
}

QString text(const DbRow &row, const QString &column, bool nullIsEmpty = false)
{
    const QVariant value = row.value(column);
    if (value.isNull() && nullIsEmpty)
        return QString();
    if (value.typeId() != QMetaType::QString)
        throw std::invalid_argument(("column " + column + " is not a text").toStdString());
    return value.toString();
}

} // namespace

const QList<Topic> &pathwayTopics()
{
    static const QList<Topic> topics = [] {
        const std::pair<qint64, const char *> table[] = {
            {30299, "Acetylcholine Biochemical Pathway"},
            {30300, "Acetyl-Coenzyme A - Biochemical Pathway"},
            {30301, "Aspartame - Metabolic Pathway"},
            {30275, "Catecholamines - Biochemical Pathway"},
            {30277, "Cholesterol - Biochemical Pathway"},
            {30298, "Glutamic Acids Metabolic Pathway"},
            {30278, "Glutathione - Metabolic Pathway"},
            {30279, "Glycolysis - Metabolic Pathway"},
            {30282, "Biochemical Reactions of the Krebs Cycle"},
            {30303, "Lipogenesis Biochemical Pathway"},
            {30290, "Lipolysis - Biochemical Pathway"},
            {30285, "Lipoxins - Metabolic Pathway"},
            {30286, "SAM Cycle"},
            {30287, "Series 2 Prostaglandins - Metabolic Pathway"},
            {30288, "Series 4 Leukotrienes - Metabolic Pathway"},
            {30289, "Steroids - Biochemical Pathway"},
            {30276, "Tryptophan - Metabolic Pathway"},
            {30291, "Unsaturated Fatty Acids - Metabolic Pathway"},
            {30292, "Urea Cycle - Biochemical Pathway"},
            {30293, "Vitamin A - Biochemical Pathway"},
            {30294, "Vitamin C - Biochemical Pathway"},
            {30295, "Vitamin D - Biochemical Pathway"},
            {30296, "Nitric Oxide Synthesis"},
        };
        QList<Topic> list;
        for (const auto &[id, title] : table)
            list << Topic(id, QString::fromUtf8(title), QString());
        return list;
    }();
    return topics;
}

LocalDbTopicServiceImpl::LocalDbTopicServiceImpl(std::shared_ptr<LocalDb> db, std::function<void(qint64)> closeTab)
    : m_db(std::move(db)), m_closeTab(std::move(closeTab))
{
}

QCoro::Task<Topic> LocalDbTopicServiceImpl::byId(qint64 id)
{
    const DbRows rows = co_await m_db->rawQuery(QStringLiteral("SELECT * FROM xenon_data WHERE id = ?"), QVariantList()
                                                                                                             << id);
    if (rows.isEmpty()) {
        if (m_closeTab)
            m_closeTab(id);
        throw AppException(QStringLiteral("Selected topic not found"));
    }
    const DbRow &row = rows.front();
    co_return Topic(integer(row, QStringLiteral("id")), text(row, QStringLiteral("title")),
                    text(row, QStringLiteral("body")));
}

QCoro::Task<QList<Topic>> LocalDbTopicServiceImpl::byParent(qint64 parentId)
{
    if (parentId == pathwaysRootId)
        co_return pathwayTopics();
    const DbRows rows = co_await m_db->rawQuery(QStringLiteral("SELECT id, title FROM xenon_data WHERE parent = ?"),
                                                QVariantList() << parentId);
    QList<Topic> topics;
    topics.reserve(rows.size());
    for (const DbRow &row : rows)
        topics << Topic(integer(row, QStringLiteral("id")), text(row, QStringLiteral("title")), QString());
    co_return topics;
}

QCoro::Task<bool> LocalDbTopicServiceImpl::haveChildren(qint64 id)
{
    if (id == pathwaysRootId)
        co_return true;
    const DbRows rows = co_await m_db->rawQuery(QStringLiteral("SELECT 1 FROM xenon_data WHERE parent = ? LIMIT 1"),
                                                QVariantList() << id);
    co_return !rows.isEmpty();
}

QCoro::Task<bool> LocalDbTopicServiceImpl::isTopic(qint64 id)
{
    const DbRows rows = co_await m_db->rawQuery(QStringLiteral("SELECT 1 FROM xenon_data WHERE id = ? LIMIT 1"),
                                                QVariantList() << id);
    co_return !rows.isEmpty();
}

QCoro::Task<Reference> LocalDbTopicServiceImpl::referenceById(qint64 id)
{
    const DbRows rows = co_await m_db->rawQuery(QStringLiteral("SELECT * FROM xenon_reference WHERE id = ?"),
                                                QVariantList() << id);
    if (rows.isEmpty())
        throw AppException(QStringLiteral("Selected reference not found"));
    const DbRow &row = rows.front();
    co_return Reference(integer(row, QStringLiteral("id")), text(row, QStringLiteral("title"), true),
                        text(row, QStringLiteral("body")));
}

QCoro::Task<Topic> LocalDbTopicServiceImpl::updateTopicContent(qint64 id, QString body)
{
    co_await m_db->rawQuery(QStringLiteral("UPDATE xenon_data SET body = ? WHERE id = ?"), QVariantList() << body << id);
    co_return co_await byId(id);
}

const Provider<TopicService> topicServiceProvider{
    QStringLiteral("topicServiceProvider"),
    [](Ref &ref) {
        auto db = ref.watch(localDbProvider);
        return std::make_shared<LocalDbTopicServiceImpl>(db, [home = workspaceReader(ref)](qint64 id) {
            // On the next turn: the asker may be a tab's view that is still being built for the
            // workspace's current change.
            QTimer::singleShot(0, [home, id] {
                if (auto workspace = home())
                    workspace->closeTopic(id);
            });
        });
    },
};

namespace {
// The service stays alive in this frame while its query is suspended, even when a rebuilt
// provider has let go of it.
template <typename T>
QCoro::Task<T> callHeld(std::shared_ptr<TopicService> service, QCoro::Task<T> (TopicService::*query)(qint64), qint64 id)
{
    co_return co_await (service.get()->*query)(id);
}

// The recipe of a keyed topic query: one service call per key, computed again on every UpdateEvent.
template <typename T>
auto refreshedQuery(QCoro::Task<T> (TopicService::*query)(qint64))
{
    return [query](Ref &ref, const qint64 &id) -> QCoro::Task<T> {
        listenAndRefresh<UpdateEvent>(ref);
        return callHeld(ref.watch(topicServiceProvider), query, id);
    };
}
} // namespace

const AutoDisposeFamily<qint64, AsyncValue<QList<Topic>>> topicsByParentProvider{
    refreshedQuery(&TopicService::byParent)};
const AutoDisposeFamily<qint64, AsyncValue<bool>> topicHaveChildrenProvider{refreshedQuery(&TopicService::haveChildren)};
const AutoDisposeFamily<qint64, AsyncValue<bool>> isTopicProvider{refreshedQuery(&TopicService::isTopic)};
const AutoDisposeFamily<qint64, AsyncValue<Reference>> referenceByIdProvider{
    refreshedQuery(&TopicService::referenceById)};

} // namespace qly
