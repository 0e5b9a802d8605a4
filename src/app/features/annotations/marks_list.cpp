// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "marks_list.h"
#include "mark_keeper.h"
#include "app/shared/services/local_db.h"

#include <QHash>

namespace qly {

// Builds the list of all marks from the annotation rows, their topics' titles and a check of which
// marks still stand in the stored bodies. The reading happens inside one transaction that fills a
// list shared with the waiting coroutine, and the provider runs it anew on events that can change
// the result.
QCoro::Task<QList<MarkEntry>> readAllMarks(std::shared_ptr<LocalDb> db)
{
    auto entries = std::make_shared<QList<MarkEntry>>();
    std::function<bool(DbTransaction &)> work = [entries](DbTransaction &transaction) {
        // One transaction: the marks and the bodies they stand in are read at the same moment.
        const DbRows rows = transaction.query(
            QStringLiteral("SELECT a.id, a.text, a.type, a.data_id, a.created, d.title, d.id IS NULL AS gone "
                           "FROM xenon_annotation a LEFT JOIN xenon_data d ON d.id = a.data_id "
                           "ORDER BY gone, d.title COLLATE NOCASE, a.data_id, a.created, a.id"));
        // The ids found in each body, by topic id. A removed topic has no entry, and looking it up
        // gives an empty set.
        QHash<qint64, QSet<qint64>> placed;
        const DbRows bodies = transaction.query(QStringLiteral(
            "SELECT id, body FROM xenon_data WHERE id IN (SELECT DISTINCT data_id FROM xenon_annotation)"));
        for (const DbRow &body : bodies)
            placed.insert(body.value(QStringLiteral("id")).toLongLong(),
                          marksInBody(body.value(QStringLiteral("body")).toString()));
        entries->reserve(rows.size());
        for (const DbRow &row : rows) {
            Annotation annotation;
            // A row that cannot be turned into an annotation costs only itself; any other
            // exception ends the whole read.
            try {
                annotation = Annotation::fromJson(QJsonObject::fromVariantMap(row));
            } catch (const std::invalid_argument &) {
                continue;
            }
            MarkEntry entry;
            entry.topicRemoved = row.value(QStringLiteral("gone")).toLongLong() != 0;
            entry.topicTitle = entry.topicRemoved ? QString() : row.value(QStringLiteral("title")).toString();
            // Has to be worked out before the annotation is moved into the entry below.
            entry.placed = !entry.topicRemoved && annotation.id &&
                           placed.value(annotation.dataId).contains(*annotation.id);
            entry.annotation = std::move(annotation);
            entries->append(std::move(entry));
        }
        return false; // nothing written
    };
    co_await db->transaction(QStringLiteral("readAllMarks"), std::move(work));
    co_return std::move(*entries);
}

const AutoDisposeProvider<AsyncValue<QList<MarkEntry>>> allMarksProvider{
    QStringLiteral("allMarksProvider"), [](Ref &ref) -> QCoro::Task<QList<MarkEntry>> {
        // Code that changes marks in some new way must emit one of these events, or the list stays
        // as it was.
        listenAndRefresh<AnnotationRefreshEvent, MarksChangedEvent, UpdateEvent>(ref);
        return readAllMarks(ref.read(localDbProvider));
    }};

} // namespace qly
