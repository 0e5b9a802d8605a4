// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/shared/models/note.h"
#include "app/shared/models/topic.h"
#include "providers/provider.h"

#include <QList>

#include "providers/task.h"

namespace qly {

class LocalDb;

// A row of the Notes panel: a note's text and the topic it belongs to. `removed`: the topic is no
// longer in the encyclopedia (an update deleted or renumbered it), and `topicTitle` is the title
// it had; otherwise it is the topic's current title.
struct NoteEntry {
    qint64 topicId = 0;
    QString text;
    QString topicTitle;
    bool removed = false;
    friend bool operator==(const NoteEntry &, const NoteEntry &) = default;
};

// The reader's notes in the content database. Each row keeps its topic's title from when it was
// written, so that a note outlives its topic.
class NotesService {
public:
    virtual ~NotesService() = default;
    // Stores the state's text without its outer white space, dated now.
    virtual QCoro::Task<> addNote(NoteAddState state) = 0;
    virtual QCoro::Task<> deleteNote(qint64 id) = 0;
    // Replaces a note's text (without its outer white space); its date stays the day it was written.
    virtual QCoro::Task<> updateNote(qint64 id, QString text) = 0;
    virtual QCoro::Task<> deleteNoteByTopic(qint64 topicId) = 0;
    virtual QCoro::Task<QList<Note>> getNotesByTopic(qint64 topicId) = 0;
    // One item per topic and distinct note text, the topic's id first from the highest; the
    // item's text is the note's. Notes of topics no longer there are among them.
    virtual QCoro::Task<QList<RawTopic>> getNoteTopics() = 0;
    // The same rows, each with the title of its topic and whether the topic is gone.
    virtual QCoro::Task<QList<NoteEntry>> getNoteEntries() = 0;
};

class LocalDbNotesServiceImpl final : public NotesService {
public:
    explicit LocalDbNotesServiceImpl(std::shared_ptr<LocalDb> db) : m_db(std::move(db)) {}
    QCoro::Task<> addNote(NoteAddState state) override;
    QCoro::Task<> deleteNote(qint64 id) override;
    QCoro::Task<> updateNote(qint64 id, QString text) override;
    QCoro::Task<> deleteNoteByTopic(qint64 topicId) override;
    QCoro::Task<QList<Note>> getNotesByTopic(qint64 topicId) override;
    QCoro::Task<QList<RawTopic>> getNoteTopics() override;
    QCoro::Task<QList<NoteEntry>> getNoteEntries() override;

private:
    std::shared_ptr<LocalDb> m_db;
};

extern const Provider<NotesService> notesServiceProvider;

} // namespace qly
