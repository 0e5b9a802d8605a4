// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/shared/models/note.h"
#include "app/shared/models/topic.h"
#include "note_rows.h"
#include "notes_service.h"
#include "providers/async_value.h"
#include "providers/provider.h"

#include <QHash>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

class QListView;
class QPlainTextEdit;
class QStackedWidget;

class QPushButton;

namespace qly {

class AppTextField;
class NotesController;

class AppExceptionIndicator;

// A list of note rows over a watched value: a busy ring while it loads, its message when it
// fails or holds nothing, else its rows. A click on a row's delete icon (or Delete on the current
// row) deletes it; a click elsewhere (or Enter) taps it.
class NoteRowsView : public QWidget {
    Q_OBJECT
public:
    // The rows' texts as shown, their second lines, or the message in their place.
    QStringList rowTexts() const;
    QStringList secondLines() const;
    QString message() const;
    QListView *list() const { return m_list; }
    // Where a row's delete icon lies, in the list's viewport.
    QRect deleteIconRect(int row) const;

protected:
    NoteRowsView(ProviderContainer container, NoteRowDelegate::Lines lines, const QFont &textFont, QString emptyText,
                 const QString &deleteTooltip, QWidget *parent);
    template <typename T>
    void showValue(const AsyncValue<QList<T>> &value, const std::function<NoteRowData(const T &)> &row)
    {
        if (value.isLoading())
            showLoading();
        else if (value.hasError())
            showError(value.error());
        else {
            QList<NoteRowData> rows;
            rows.reserve(value.value().size());
            for (const T &item : value.value())
                rows << row(item);
            showRows(std::move(rows));
        }
    }
    virtual void deleteRow(qint64 id) = 0;
    virtual void tapRow(qint64 id) { Q_UNUSED(id) }
    bool eventFilter(QObject *watched, QEvent *event) override;

    ProviderContainer m_container;
    Subscription m_subscription;

private:
    void showLoading();
    void showError(std::exception_ptr error);
    void showRows(QList<NoteRowData> rows);
    void showMessage(const QString &message);

    QString m_emptyText;
    QStackedWidget *m_body;
    QWidget *m_loading;
    AppExceptionIndicator *m_message = nullptr;
    QListView *m_list;
    NoteRowsModel *m_model;
    NoteRowDelegate *m_delegate;
};

// The "Notes" panel of the side menu: every topic with notes, one row per distinct note text.
// A tap opens the topic with the notes side panel; the row's delete icon removes all of that
// topic's notes. A note whose topic is no longer in the encyclopedia is listed under the title
// the topic had, marked so; a tap on it opens nothing and says why.
class NotesView final : public NoteRowsView {
    Q_OBJECT
public:
    explicit NotesView(ProviderContainer container, QWidget *parent = nullptr);
    QPushButton *exportButton() const { return m_export; }
    // The mark under the title of a topic that is gone.
    static QString removedMark() { return QStringLiteral("no longer in the encyclopedia"); }

protected:
    void deleteRow(qint64 topicId) override;
    void tapRow(qint64 topicId) override;

private:
    QPushButton *m_export;
    // The gone topics of the rows shown, with the titles they had.
    QHash<qint64, QString> m_removed;
};

// The head of the notes side panel: the title "Notes" and a close icon.
class NotesSidebarHeader final : public QWidget {
    Q_OBJECT
public:
    explicit NotesSidebarHeader(ProviderContainer container, QWidget *parent = nullptr);
};

// The notes of one topic in the notes side panel: each note's text in bold, its date under it,
// and a delete icon.
// A note is edited in place: its row's menu ("Edit", "Delete") or a double click opens an editor
// over the row, which Ctrl+Return (or leaving it) stores and Escape leaves unchanged.
class NotesList final : public NoteRowsView {
    Q_OBJECT
public:
    NotesList(ProviderContainer container, qint64 topicId, QWidget *parent = nullptr);

    // The row's menu entries.
    static QString editEntry() { return QStringLiteral("Edit"); }
    static QString deleteEntry() { return QStringLiteral("Delete"); }
    // The editor open over a row, if any.
    QPlainTextEdit *editor() const { return m_editor; }
    void startEditing(int row);

protected:
    void deleteRow(qint64 noteId) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void finishEditing(bool store);

    QHash<qint64, QString> m_texts;
    QPlainTextEdit *m_editor = nullptr;
    qint64 m_editing = 0;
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
