#pragma once

#include "app/shared/models/note.h"
#include "app/shared/models/topic.h"
#include "notes_service.h"
#include "providers/provider.h"

#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace qly {

class AppTextField;
class NotesController;

class AsyncValueBuilderBase;

// A list of note rows over a watched value: its rows' texts, or the message in their place.
class NoteRowsView : public QWidget {
    Q_OBJECT
public:
    QStringList rowTexts() const;
    QString message() const;

protected:
    NoteRowsView(ProviderContainer container, QWidget *parent);
    // Puts the builder of the watched value in place.
    void setBuilder(AsyncValueBuilderBase *builder);

    ProviderContainer m_container;
    Subscription m_subscription;

private:
    AsyncValueBuilderBase *m_builder = nullptr;
};

// The "Notes" panel of the side menu: every topic with notes, one row per distinct note text.
// A tap opens the topic with the notes side panel; the row's delete icon removes all of that
// topic's notes.
class NotesView final : public NoteRowsView {
    Q_OBJECT
public:
    explicit NotesView(ProviderContainer container, QWidget *parent = nullptr);

private:
    QWidget *rows(const QList<NoteEntry> &entries);
};

// The head of the notes side panel: the title "Notes" and a close icon.
class NotesSidebarHeader final : public QWidget {
    Q_OBJECT
public:
    explicit NotesSidebarHeader(ProviderContainer container, QWidget *parent = nullptr);
};

// The notes of one topic in the notes side panel: each note's text in bold, its date under it,
// and a delete icon.
class NotesList final : public NoteRowsView {
    Q_OBJECT
public:
    NotesList(ProviderContainer container, qint64 topicId, QWidget *parent = nullptr);

private:
    QWidget *rows(const QList<Note> &notes);
};

// The field for a new note, one to five lines, sent with its send icon or Ctrl+Return. The typed
// text stays when the panel moves on to another topic: it is attached to the topic shown when
// it is sent.
class NotesAddView final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qint64 topicId READ topicId WRITE setTopicId)
public:
    NotesAddView(ProviderContainer container, qint64 topicId, QWidget *parent = nullptr);

    qint64 topicId() const { return m_state.topicId(); }
    void setTopicId(qint64 topicId);
    const NoteAddState &state() const { return m_state; }
    AppTextField *field() const { return m_field; }
    // Sends the note: the field clears at once; when the note cannot be stored its text comes
    // back, unless something new was typed meanwhile.
    void submit();

private:
    ProviderContainer m_container;
    NoteAddState m_state;
    AppTextField *m_field;
};

} // namespace qly
