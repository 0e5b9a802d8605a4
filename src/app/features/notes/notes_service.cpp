// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "notes_service.h"
#include "app/shared/services/local_db.h"

#include <QJsonObject>

namespace qly {

const Provider<NotesService> notesServiceProvider{
    QStringLiteral("notesServiceProvider"),
    [](Ref &ref) { return std::make_shared<LocalDbNotesServiceImpl>(ref.watch(localDbProvider)); }};

QCoro::Task<> LocalDbNotesServiceImpl::addNote(NoteAddState state)
{
    auto db = m_db;
    // The topic's title goes with the note, so that the note outlives the topic.
    co_await db->rawQuery(QStringLiteral("INSERT INTO xenon_note (text, date, data_id, title) "
                                         "VALUES (?, ?, ?, (SELECT title FROM xenon_data WHERE id = ?))"),
                          QVariantList() << state.title().trimmed()
                                         << DateTimeConverter::toJson(QDateTime::currentDateTime()) << state.topicId()
                                         << state.topicId());
}

QCoro::Task<> LocalDbNotesServiceImpl::deleteNote(qint64 id)
{
    auto db = m_db;
    co_await db->remove(LocalDbTableNames::note, QStringLiteral("id = ?"), QVariantList() << id);
}

QCoro::Task<> LocalDbNotesServiceImpl::updateNote(qint64 id, QString text)
{
    auto db = m_db;
    co_await db->rawQuery(QStringLiteral("UPDATE xenon_note SET text = ? WHERE id = ?"), QVariantList()
                                                                                             << text.trimmed() << id);
}

QCoro::Task<> LocalDbNotesServiceImpl::deleteNoteByTopic(qint64 topicId)
{
    auto db = m_db;
    co_await db->remove(LocalDbTableNames::note, QStringLiteral("data_id = ?"), QVariantList() << topicId);
}

QCoro::Task<QList<Note>> LocalDbNotesServiceImpl::getNotesByTopic(qint64 topicId)
{
    auto db = m_db;
    const DbRows rows = co_await db->getRows(LocalDbTableNames::note, QStringLiteral("data_id = ?"),
                                             QVariantList() << topicId);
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
    // The topic's title where the topic is there, else the one stored with the note.
    const DbRows rows = co_await db->rawQuery(
        QStringLiteral("SELECT DISTINCT xenon_note.data_id AS id, xenon_note.text AS text, "
                       "CASE WHEN xenon_data.id IS NULL THEN xenon_note.title ELSE xenon_data.title END AS topic, "
                       "xenon_data.id IS NULL AS removed "
                       "FROM xenon_note LEFT JOIN xenon_data ON xenon_note.data_id = xenon_data.id ORDER BY id DESC"));
    QList<NoteEntry> entries;
    entries.reserve(rows.size());
    for (const DbRow &row : rows) {
        const QVariant title = row.value(QStringLiteral("topic"));
        entries.append(NoteEntry{row.value(QStringLiteral("id")).toLongLong(),
                                 row.value(QStringLiteral("text")).toString(),
                                 title.isNull() ? QStringLiteral("Untitled") : title.toString(),
                                 row.value(QStringLiteral("removed")).toLongLong() != 0});
    }
    co_return entries;
}

} // namespace qly
