// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/shared/models/note.h"
#include "providers/provider.h"
#include "providers/task.h"

#include <QList>
#include <QString>

#include <memory>

class QFileDialog;
class QWidget;

namespace qly {

class NotesService;

// Every note of one topic, oldest first.
struct ExportedTopic {
    QString title;
    QList<Note> notes;
};

// The reader's notes grouped by topic, as the Notes panel lists the topics.
QCoro::Task<QList<ExportedTopic>> collectNotes(std::shared_ptr<NotesService> service);

// The notes as Markdown: a heading per topic, each note under its date in a fenced block, so
// that its text comes out exactly as written (a fence longer than any run of backticks in it).
QString notesAsMarkdown(const QList<ExportedTopic> &topics);
// The notes as an HTML page: a heading per topic, each note's text escaped, its lines kept.
QString notesAsHtml(const QList<ExportedTopic> &topics);

// Writes the notes to `path` as Markdown or, for a name ending in ".html" or ".htm", as HTML.
// The file is replaced only once the whole text is on the disk; fails with AppException naming
// the cause ("... could not be written to <path>: The disk is full") and leaves any file there
// exactly as it was, with no new file beside it.
QCoro::Task<> writeNotes(std::shared_ptr<NotesService> service, QString path);

// "Export notes...": a save dialog over `parent` (an existing file is replaced only after the
// dialog asks), then the notes written there; the outcome is told in a snackbar. Returns the
// dialog (it deletes itself when closed).
QFileDialog *exportNotes(ProviderContainer container, QWidget *parent);

} // namespace qly
