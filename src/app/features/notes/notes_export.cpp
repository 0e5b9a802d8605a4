// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "notes_export.h"
#include "notes_service.h"
#include "app/utils/durable_file.h"
#include "app/utils/event_bus.h"
#include "app/utils/exception.h"
#include "app/utils/navigation_event.h"
#include "app/utils/zone.h"

#include <QDir>
#include <QFileDialog>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace qly {

namespace {

QString creationTime(const Note &note)
{
    return note.created().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace

QCoro::Task<QList<ExportedTopic>> collectNotes(std::shared_ptr<NotesService> service)
{
    QList<ExportedTopic> topics;
    // The panel's entries name each topic once per distinct note: each topic is taken once.
    const QList<NoteEntry> entries = co_await service->getNoteEntries();
    QSet<qint64> seen;
    for (const NoteEntry &entry : entries) {
        if (seen.contains(entry.topicId))
            continue;
        seen.insert(entry.topicId);
        QList<Note> notes = co_await service->getNotesByTopic(entry.topicId);
        std::stable_sort(notes.begin(), notes.end(),
                         [](const Note &a, const Note &b) { return a.created() < b.created(); });
        if (notes.isEmpty())
            continue;
        const QString title = entry.removed ? QStringLiteral("%1 (no longer in the encyclopedia)").arg(entry.topicTitle)
                                            : entry.topicTitle;
        topics.append(ExportedTopic{title, std::move(notes)});
    }
    co_return topics;
}

QString notesAsMarkdown(const QList<ExportedTopic> &topics)
{
    static const QRegularExpression ticks(QStringLiteral("`+"));
    QString out = QStringLiteral("# Notes\n");
    for (const ExportedTopic &topic : topics) {
        out += QStringLiteral("\n## %1\n").arg(QString(topic.title).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        for (const Note &note : topic.notes) {
            qsizetype longest = 0;
            for (const auto &run : ticks.globalMatch(note.text()))
                longest = std::max(longest, run.capturedLength());
            const QString fence(std::max<qsizetype>(3, longest + 1), QLatin1Char('`'));
            out += QStringLiteral("\n%1\n\n%2text\n%3\n%2\n").arg(creationTime(note), fence, note.text());
        }
    }
    return out;
}

QString notesAsHtml(const QList<ExportedTopic> &topics)
{
    QString out = QStringLiteral(
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Notes</title></head><body>\n"
        "<h1>Notes</h1>\n");
    for (const ExportedTopic &topic : topics) {
        out += QStringLiteral("<h2>%1</h2>\n").arg(topic.title.toHtmlEscaped());
        for (const Note &note : topic.notes)
            out += QStringLiteral("<p><small>%1</small></p>\n<div style=\"white-space: pre-wrap\">%2</div>\n")
                       .arg(creationTime(note), note.text().toHtmlEscaped());
    }
    return out + QStringLiteral("</body></html>\n");
}

QCoro::Task<> writeNotes(std::shared_ptr<NotesService> service, QString path)
{
    const QList<ExportedTopic> topics = co_await collectNotes(service);
    const bool html = path.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive) ||
                      path.endsWith(QStringLiteral(".htm"), Qt::CaseInsensitive);
    const QByteArray text = (html ? notesAsHtml(topics) : notesAsMarkdown(topics)).toUtf8();
    // Off the window's thread: the write waits for the disk to sync.
    QFuture<QString> writing = QtConcurrent::run(replaceFileDurably, path, text);
    const QString error = co_await std::move(writing);
    if (!error.isEmpty())
        throw AppException(
            QStringLiteral("The notes could not be written to %1: %2").arg(QDir::toNativeSeparators(path), error));
}

QFileDialog *exportNotes(ProviderContainer container, QWidget *parent)
{
    auto *dialog = new QFileDialog(parent, QStringLiteral("Export notes"));
    dialog->setObjectName(QStringLiteral("exportNotesDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setNameFilters({QStringLiteral("Markdown (*.md)"), QStringLiteral("HTML (*.html)")});
    dialog->setDefaultSuffix(QStringLiteral("md"));
    // The reader's Documents folder, made when the account has none yet: a folder that does not
    // exist would leave the dialog wherever the program was started from.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    dialog->setDirectory(!documents.isEmpty() && QDir().mkpath(documents) ? documents : QDir::homePath());
    dialog->selectFile(QStringLiteral("Quillory notes.md"));
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog, [dialog](const QString &filter) {
        dialog->setDefaultSuffix(filter.startsWith(QStringLiteral("HTML")) ? QStringLiteral("html")
                                                                           : QStringLiteral("md"));
    });
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [container](const QString &path) {
        spawn([](std::shared_ptr<NotesService> service, std::shared_ptr<EventBus> bus, QString target) -> QCoro::Task<> {
            QString message = QStringLiteral("Notes exported to %1").arg(QDir::toNativeSeparators(target));
            AppSnackbarType type = AppSnackbarType::success;
            try {
                QCoro::Task<> writing = writeNotes(service, target);
                co_await std::move(writing);
            } catch (...) {
                message = errorText(std::current_exception());
                type = AppSnackbarType::error;
            }
            bus->emit(NavigationEvent::snackBar(AppSnackbar::text(message, type)));
        }(container.read(notesServiceProvider), container.read(eventBusProvider), path));
    });
    dialog->open();
    return dialog;
}

} // namespace qly
