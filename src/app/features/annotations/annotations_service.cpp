// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "annotations_service.h"
#include "marks_list.h"
#include "app/shared/models/note.h"
#include "app/shared/services/local_db.h"
#include "app/utils/event_bus.h"
#include "app/utils/exception.h"
#include "app/utils/navigation_event.h"
#include "app/utils/text_marks.h"
#include "app/utils/zone.h"

namespace qly {

const Provider<AnnotationsService> annotationsServiceProvider{
    QStringLiteral("annotationsServiceProvider"),
    [](Ref &ref) { return std::make_shared<LocalDbAnnotationsServiceImpl>(ref.watch(localDbProvider)); }};

QCoro::Task<Annotations> LocalDbAnnotationsServiceImpl::getAnnotationsByData(qint64 topicId)
{
    auto db = m_db;
    const DbRows rows = co_await db->getRows(LocalDbTableNames::annotation, QStringLiteral("data_id = ?"),
                                             QVariantList() << topicId);
    Annotations annotations;
    for (const DbRow &row : rows)
        annotations << Annotation::fromJson(QJsonObject::fromVariantMap(row));
    co_return annotations;
}

QCoro::Task<qint64> LocalDbAnnotationsServiceImpl::addAnnotation(Annotation annotation)
{
    auto db = m_db;
    QVariantMap row = annotation.toJson().toVariantMap();
    if (!annotation.id)
        row.remove(QStringLiteral("id"));
    else
        row.insert(QStringLiteral("id"), *annotation.id);
    row.insert(QStringLiteral("data_id"), annotation.dataId);
    row.insert(QStringLiteral("created"), DateTimeConverter::toJson(annotation.created));
    co_return co_await db->insert(LocalDbTableNames::annotation, row);
}

QCoro::Task<> LocalDbAnnotationsServiceImpl::deleteAnnotation(Annotation annotation)
{
    auto db = m_db;
    // A record without an id names no row.
    if (!annotation.id)
        co_return;
    co_await db->remove(LocalDbTableNames::annotation, QStringLiteral("id = ?"), QVariantList() << *annotation.id);
}

namespace {

QString bodyOf(DbTransaction &transaction, qint64 topicId)
{
    const DbRows rows = transaction.query(QStringLiteral("SELECT body FROM xenon_data WHERE id = ?"), QVariantList()
                                                                                                          << topicId);
    if (rows.isEmpty())
        throw AppException(QStringLiteral("Selected topic not found"));
    return rows.first().value(QStringLiteral("body")).toString();
}

void writeBody(DbTransaction &transaction, qint64 topicId, const QString &body)
{
    if (transaction.execute(QStringLiteral("UPDATE xenon_data SET body = ? WHERE id = ?"), QVariantList()
                                                                                               << body << topicId) != 1)
        throw AppException(QStringLiteral("Selected topic not found"));
}

} // namespace

QCoro::Task<std::optional<MarkChange>> LocalDbAnnotationsServiceImpl::addMark(Annotation annotation, BodyMarker marker)
{
    auto db = m_db;
    auto change = std::make_shared<std::optional<MarkChange>>();
    std::function<bool(DbTransaction &)> work = [annotation, marker, change](DbTransaction &transaction) {
        const QString stored = bodyOf(transaction, annotation.dataId);
        QVariantMap row = annotation.toJson().toVariantMap();
        row.remove(QStringLiteral("id"));
        row.insert(QStringLiteral("data_id"), annotation.dataId);
        row.insert(QStringLiteral("created"), DateTimeConverter::toJson(annotation.created));
        QStringList columns, marks;
        QVariantList values;
        for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
            columns << it.key();
            marks << QStringLiteral("?");
            values << it.value();
        }
        transaction.execute(QStringLiteral("INSERT INTO xenon_annotation (%1) VALUES (%2)")
                                .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                            values);
        Annotation written = annotation;
        written.id = transaction.lastInsertId();
        const std::optional<QString> body = marker(stored, *written.id);
        if (!body)
            return false; // rolled back: no row without its mark
        writeBody(transaction, annotation.dataId, *body);
        *change = MarkChange{written, body, std::nullopt};
        return true;
    };
    co_await db->transaction(QStringLiteral("addMark"), std::move(work));
    co_return *change;
}

QCoro::Task<MarkChange> LocalDbAnnotationsServiceImpl::removeMark(Annotation annotation)
{
    auto db = m_db;
    auto change = std::make_shared<MarkChange>(MarkChange{annotation, std::nullopt, std::nullopt});
    if (!annotation.id)
        co_return *change; // names no row
    std::function<bool(DbTransaction &)> work = [annotation, change](DbTransaction &transaction) {
        // The row as stored, for an undo to give back exactly.
        const DbRows stored = transaction.query(
            QStringLiteral("SELECT id, text, type, data_id, created FROM xenon_annotation WHERE id = ? AND data_id = ?"),
            QVariantList() << *annotation.id << annotation.dataId);
        if (!stored.isEmpty())
            change->annotation = Annotation::fromJson(QJsonObject::fromVariantMap(stored.first()));
        transaction.execute(QStringLiteral("DELETE FROM xenon_annotation WHERE id = ? AND data_id = ?"),
                            QVariantList() << *annotation.id << annotation.dataId);
        const DbRows rows = transaction.query(QStringLiteral("SELECT body FROM xenon_data WHERE id = ?"),
                                              QVariantList() << annotation.dataId);
        if (rows.isEmpty())
            return true; // the topic itself is gone: the row goes all the same
        const QString before = rows.first().value(QStringLiteral("body")).toString();
        HtmlDocument document = HtmlDocument::parse(before);
        if (unwrapElements(*document.body(), QString::fromLatin1(annotationIdAttribute),
                           QString::number(*annotation.id)) == 0)
            return true;
        change->bodyBefore = before;
        change->body = storedBodyText(document);
        writeBody(transaction, annotation.dataId, *change->body);
        return true;
    };
    co_await db->transaction(QStringLiteral("removeMark"), std::move(work));
    co_return *change;
}

QCoro::Task<> LocalDbAnnotationsServiceImpl::putBackMark(MarkChange removed)
{
    auto db = m_db;
    if (!removed.annotation.id)
        co_return;
    std::function<bool(DbTransaction &)> work = [removed](DbTransaction &transaction) {
        const Annotation &a = removed.annotation;
        transaction.execute(QStringLiteral("INSERT OR IGNORE INTO xenon_annotation (id, text, type, data_id, created) "
                                           "VALUES (?, ?, ?, ?, ?)"),
                            QVariantList() << *a.id << a.text << storedValue(a.type) << a.dataId
                                           << DateTimeConverter::toJson(a.created));
        if (removed.bodyBefore && removed.body) {
            // Only over the very body the removal wrote: a body changed since keeps its change.
            transaction.execute(QStringLiteral("UPDATE xenon_data SET body = ? WHERE id = ? AND body = ?"),
                                QVariantList() << *removed.bodyBefore << a.dataId << *removed.body);
        }
        return true;
    };
    co_await db->transaction(QStringLiteral("putBackMark"), std::move(work));
}

void offerMarkUndo(std::shared_ptr<AnnotationsService> service, const std::shared_ptr<EventBus> &bus, MarkChange removed)
{
    std::weak_ptr<EventBus> weakBus = bus;
    const QString text = QStringLiteral("%1 removed").arg(displayName(removed.annotation.type));
    bus->emit(NavigationEvent::snackBar(Snackbar::withUndo(text, [service, weakBus, removed] {
        spawn([](std::shared_ptr<AnnotationsService> marks, std::weak_ptr<EventBus> events,
                 MarkChange mark) -> QCoro::Task<> {
            try {
                co_await marks->putBackMark(mark);
            } catch (...) {
                if (auto told = events.lock())
                    told->emit(NavigationEvent::snackBar(AppSnackbar::text(
                        QStringLiteral("The mark could not be put back: %1").arg(errorText(std::current_exception())),
                        AppSnackbarType::error)));
                co_return;
            }
            if (auto told = events.lock()) {
                told->emit(AnnotationRefreshEvent());
                told->emit(MarksChangedEvent(mark.annotation.dataId));
            }
        }(service, weakBus, removed));
    })));
}

} // namespace qly
