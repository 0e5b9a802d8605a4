#include "notes_service.h"
#include "app/shared/services/local_db.h"

#include <QJsonObject>

namespace qly {

const Provider<NotesService> notesServiceProvider{QStringLiteral("notesServiceProvider"), [](Ref &ref) {
    return std::make_shared<LocalDbNotesServiceImpl>(ref.watch(localDbProvider));
}};

QCoro::Task<> LocalDbNotesServiceImpl::addNote(NoteAddState state)
{
    auto db = m_db;
    QVariantMap row;
    row.insert(QStringLiteral("text"), state.title().trimmed());
    row.insert(QStringLiteral("date"), DateTimeConverter::toJson(QDateTime::currentDateTime()));
    row.insert(QStringLiteral("data_id"), state.topicId());
    co_await db->insert(LocalDbTableNames::note, row);
}

QCoro::Task<> LocalDbNotesServiceImpl::deleteNote(qint64 id)
{
    auto db = m_db;
    co_await db->remove(LocalDbTableNames::note, QStringLiteral("id = ?"), QVariantList() << id);
}

QCoro::Task<> LocalDbNotesServiceImpl::deleteNoteByTopic(qint64 topicId)
{
    auto db = m_db;
    co_await db->remove(LocalDbTableNames::note, QStringLiteral("data_id = ?"), QVariantList() << topicId);
}

QCoro::Task<QList<Note>> LocalDbNotesServiceImpl::getNotesByTopic(qint64 topicId)
{
    auto db = m_db;
    const DbRows rows = co_await db->getRows(LocalDbTableNames::note, QStringLiteral("data_id = ?"), QVariantList() << topicId);
    QList<Note> notes;
    notes.reserve(rows.size());
    for (const DbRow &row : rows)
        notes.append(Note::fromJson(QJsonObject::fromVariantMap(row)));
    co_return notes;
}

QCoro::Task<QList<RawTopic>> LocalDbNotesServiceImpl::getNoteTopics()
{
    // Made before it is awaited (compiler: temporaries, see providers/task.h); it reads the
    // database only through its own copy of the pointer.
    QCoro::Task<QList<NoteEntry>> reading = getNoteEntries();
    const QList<NoteEntry> entries = co_await std::move(reading);
    QList<RawTopic> topics;
    topics.reserve(entries.size());
    for (const NoteEntry &entry : entries)
        topics.append(RawTopic(entry.topicId, entry.text));
    co_return topics;
}

QCoro::Task<QList<NoteEntry>> LocalDbNotesServiceImpl::getNoteEntries()
{
    auto db = m_db;
    const DbRows rows = co_await db->rawQuery(
        QStringLiteral("SELECT DISTINCT xenon_note.data_id AS id, xenon_note.text AS text, xenon_data.title AS topic "
                       "FROM xenon_note INNER JOIN xenon_data ON xenon_note.data_id = xenon_data.id ORDER BY id DESC"));
    QList<NoteEntry> entries;
    entries.reserve(rows.size());
    for (const DbRow &row : rows) {
        const QVariant title = row.value(QStringLiteral("topic"));
        entries.append(NoteEntry{row.value(QStringLiteral("id")).toLongLong(), row.value(QStringLiteral("text")).toString(),
                                 title.isNull() ? QStringLiteral("Untitled") : title.toString()});
    }
    co_return entries;
}

} // namespace qly
