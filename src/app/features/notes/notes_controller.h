// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/shared/models/note.h"
#include "app/shared/models/topic.h"
#include "app/utils/navigation.h"
#include "providers/async_value.h"
#include "notes_service.h"
#include "providers/provider.h"

#include <QList>

#include "providers/task.h"

namespace qly {

class EventBus;
class LocalDb;
class NotesService;

// Adds and deletes notes; every stored change tells the note lists to read again. Each command
// shows an error snackbar for a failure meant for the reader, logs any other, and passes it on.
class NotesController final : public NavigationController {
public:
    // Without a database, deletions cannot be undone.
    NotesController(std::shared_ptr<NotesService> service, std::shared_ptr<EventBus> bus,
                    std::shared_ptr<LocalDb> db = {})
        : m_service(std::move(service)), m_bus(std::move(bus)), m_db(std::move(db))
    {
    }

    // A text that is empty once its outer white space is gone is refused: "Note title cannot be
    // empty", and nothing is stored.
    QCoro::Task<> addNote(NoteAddState state);
    QCoro::Task<> deleteNote(qint64 id);
    QCoro::Task<> deleteNoteByTopic(qint64 topicId);
    // A new text for a note, refused as a new one would be when it holds nothing but white space.
    QCoro::Task<> editNote(qint64 id, QString text);
    // The same deletions as the reader makes them: the note (or the topic's notes) goes, and a
    // snackbar offers for a few seconds to put every row back exactly as it was.
    QCoro::Task<> deleteNoteWithUndo(qint64 id);
    QCoro::Task<> deleteTopicNotesWithUndo(qint64 topicId);

protected:
    std::shared_ptr<EventBus> eventBus() const override { return m_bus; }
    QString controllerName() const override { return QStringLiteral("NotesController"); }

private:
    std::shared_ptr<NotesService> m_service;
    std::shared_ptr<EventBus> m_bus;
    std::shared_ptr<LocalDb> m_db;
    QCoro::Task<> deleteWithUndo(QString where, QVariantList arguments, QString name);
};

extern const Provider<NotesController> notesControllerProvider;
// The notes of one topic, in stored order; read again after every change of the notes.
extern const AutoDisposeFamily<qint64, AsyncValue<QList<Note>>> notesByTopicProvider;
// The topics with notes (one item per distinct text); read again after every change of the notes.
extern const AutoDisposeProvider<AsyncValue<QList<RawTopic>>> noteTopicsProvider;
// The Notes panel's rows: each note with the title of its topic.
extern const AutoDisposeProvider<AsyncValue<QList<NoteEntry>>> noteEntriesProvider;

} // namespace qly
