// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/features/annotations/annotation.h"
#include "providers/provider.h"
#include "providers/task.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QFileDialog;
class QWidget;

namespace qly {

class LocalDb;

// Everything of the reader's on one topic.
struct ReaderTopic {
    struct Note {
        QString text;
        qint64 date = 0; // milliseconds since the epoch
        friend bool operator==(const Note &, const Note &) = default;
    };
    struct Bookmark {
        QString created; // the day it was added, as stored ("2024-01-02")
        friend bool operator==(const Bookmark &, const Bookmark &) = default;
    };
    struct Mark {
        qint64 id = 0; // the row's id where it was made: the body's marks name it
        QString text;
        AnnotationType type = AnnotationType::highlight;
        qint64 created = 0;
        bool placed = true; // its mark stood in the topic's body
        friend bool operator==(const Mark &, const Mark &) = default;
    };
    qint64 topicId = 0;
    QString title;
    bool removed = false;      // no longer in the encyclopedia
    QList<Note> notes;         // oldest first
    QList<Bookmark> bookmarks; // as many as there were rows
    QList<Mark> marks;         // in the order they were made
    // The topic's body with its marks, when some stood in it: where an import puts them back.
    std::optional<QString> markedBody;
    friend bool operator==(const ReaderTopic &, const ReaderTopic &) = default;
};

// The reader's notes, bookmarks and marks, by topic (topics by title, gone ones last), read in
// one transaction.
QCoro::Task<QList<ReaderTopic>> collectReaderData(std::shared_ptr<LocalDb> db);
bool isEmpty(const QList<ReaderTopic> &topics);

// A heading per topic, then its bookmark, its notes (each under its date, exactly as written) and
// its marks (each with its kind).
QString readerDataAsMarkdown(const QList<ReaderTopic> &topics);
QString readerDataAsHtml(const QList<ReaderTopic> &topics);
// What Import reads back: {"format": "quillory-reader-data", "version": 1, "topics": [...]}.
QByteArray readerDataAsJson(const QList<ReaderTopic> &topics);

// The bounds of a file given to Import.
struct ImportLimits {
    qint64 fileBytes = qint64(64) << 20;
    int topics = 100000;
    int itemsPerTopic = 100000;
    int items = 1000000;
    qint64 textChars = 1 << 20;          // one note's or one mark's text
    qint64 bodyChars = qint64(16) << 20; // one topic's marked body
};

// The file read and checked whole: every failure names what is wrong (std::invalid_argument is
// never let out; an AppException carries the reader's words).
QList<ReaderTopic> parseReaderData(const QByteArray &json, const ImportLimits &limits = {});

// What an import added; what was already there is not added twice.
struct ImportOutcome {
    int notes = 0;
    int bookmarks = 0;
    int marks = 0;
    int marksNotPlaced = 0;     // stored, but their words are not in the topic's text here
    QList<qint64> markedTopics; // whose bodies took marks
    QString summary() const;
};

// Adds what the topics hold that the database lacks, in one transaction: all of it or, on any
// failure, nothing. A mark goes back into its topic's body where the marked body shows it and
// the topic's text here has its words.
QCoro::Task<ImportOutcome> importReaderData(std::shared_ptr<LocalDb> db, QList<ReaderTopic> topics);

// Writes the reader's data to `path`: Markdown, HTML (".html", ".htm") or the JSON Import reads
// (".json"). The file is replaced only once the whole text is on the disk.
QCoro::Task<> writeReaderData(std::shared_ptr<LocalDb> db, QString path);
// Reads a file written by writeReaderData(".json") and imports it.
QCoro::Task<ImportOutcome> importReaderDataFile(std::shared_ptr<LocalDb> db, QString path, ImportLimits limits = {});

// File > "Export My Notes and Marks...": when there is nothing yet, a snackbar says so and no
// dialog opens (nullptr is returned); else a save dialog, then the file and a snackbar.
QCoro::Task<QFileDialog *> exportReaderData(ProviderContainer container, QWidget *parent);
// File > "Import My Notes and Marks...": an open dialog, then the import and a snackbar.
QFileDialog *importReaderDataDialog(ProviderContainer container, QWidget *parent);

} // namespace qly
