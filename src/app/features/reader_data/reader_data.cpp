// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "reader_data.h"
#include "app/features/annotations/mark_keeper.h"
#include "app/features/annotations/marks_list.h"
#include "app/shared/services/local_db.h"
#include "app/utils/durable_file.h"
#include "app/utils/event_bus.h"
#include "app/utils/exception.h"
#include "app/utils/html_document.h"
#include "app/utils/navigation_event.h"
#include "app/utils/text_marks.h"
#include "app/utils/zone.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>

namespace qly {

namespace {

constexpr auto formatName = "quillory-reader-data";
constexpr int formatVersion = 1;

QString dayAndTime(qint64 milliseconds)
{
    return QDateTime::fromMSecsSinceEpoch(milliseconds).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString shownTitle(const ReaderTopic &topic)
{
    const QString title = QString(topic.title).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return topic.removed ? QStringLiteral("%1 (no longer in the encyclopedia)").arg(title) : title;
}

// A fence longer than any run of backticks in the text, so the text comes out exactly.
QString fenced(const QString &text)
{
    static const QRegularExpression ticks(QStringLiteral("`+"));
    qsizetype longest = 0;
    for (const auto &run : ticks.globalMatch(text))
        longest = std::max(longest, run.capturedLength());
    const QString fence(std::max<qsizetype>(3, longest + 1), QLatin1Char('`'));
    return QStringLiteral("%1text\n%2\n%1\n").arg(fence, text);
}

} // namespace

// ------------------------------------------------------------------ reading

QCoro::Task<QList<ReaderTopic>> collectReaderData(std::shared_ptr<LocalDb> db)
{
    auto topics = std::make_shared<QList<ReaderTopic>>();
    std::function<bool(DbTransaction &)> work = [topics](DbTransaction &transaction) {
        QHash<qint64, ReaderTopic> byId;
        // Each row's topic: its title where it is there, else the title stored with the row.
        auto topic = [&](qint64 id, const QVariant &storedTitle) -> ReaderTopic & {
            auto found = byId.find(id);
            if (found == byId.end()) {
                ReaderTopic fresh;
                fresh.topicId = id;
                const DbRows rows = transaction.query(QStringLiteral("SELECT title FROM xenon_data WHERE id = ?"),
                                                      QVariantList() << id);
                fresh.removed = rows.isEmpty();
                fresh.title = rows.isEmpty()
                                  ? (storedTitle.isNull() ? QStringLiteral("Untitled") : storedTitle.toString())
                                  : rows.first().value(QStringLiteral("title")).toString();
                found = byId.insert(id, fresh);
            }
            if (found->removed && found->title == QLatin1String("Untitled") && !storedTitle.isNull())
                found->title = storedTitle.toString();
            return *found;
        };
        for (const DbRow &row : transaction.query(QStringLiteral("SELECT * FROM xenon_note ORDER BY date, id")))
            topic(row.value(QStringLiteral("data_id")).toLongLong(), row.value(QStringLiteral("title")))
                .notes.append(
                    {row.value(QStringLiteral("text")).toString(), row.value(QStringLiteral("date")).toLongLong()});
        for (const DbRow &row : transaction.query(QStringLiteral("SELECT * FROM xenon_bookmark ORDER BY id")))
            topic(row.value(QStringLiteral("data_id")).toLongLong(), row.value(QStringLiteral("title")))
                .bookmarks.append({row.value(QStringLiteral("created")).toString()});
        QSet<qint64> marked;
        for (const DbRow &row : transaction.query(QStringLiteral(
                 "SELECT id, text, type, data_id, created FROM xenon_annotation ORDER BY created, id"))) {
            const std::optional<AnnotationType> type = annotationTypeFromStored(
                row.value(QStringLiteral("type")).toString());
            if (!type)
                continue; // a kind this program does not know cannot be carried anywhere
            const qint64 topicId = row.value(QStringLiteral("data_id")).toLongLong();
            topic(topicId, QVariant())
                .marks.append({row.value(QStringLiteral("id")).toLongLong(),
                               row.value(QStringLiteral("text")).toString(), *type,
                               row.value(QStringLiteral("created")).toLongLong(), false});
            marked.insert(topicId);
        }
        for (qint64 id : marked) {
            ReaderTopic &t = byId[id];
            if (t.removed)
                continue;
            const QString body = transaction
                                     .query(QStringLiteral("SELECT body FROM xenon_data WHERE id = ?"), QVariantList()
                                                                                                            << id)
                                     .value(0)
                                     .value(QStringLiteral("body"))
                                     .toString();
            const QSet<qint64> standing = marksInBody(body);
            for (ReaderTopic::Mark &mark : t.marks)
                mark.placed = standing.contains(mark.id);
            if (!standing.isEmpty())
                t.markedBody = body;
        }
        *topics = byId.values();
        std::sort(topics->begin(), topics->end(), [](const ReaderTopic &a, const ReaderTopic &b) {
            if (a.removed != b.removed)
                return b.removed;
            const int order = QString::compare(a.title, b.title, Qt::CaseInsensitive);
            return order != 0 ? order < 0 : a.topicId < b.topicId;
        });
        return false; // read only
    };
    co_await db->transaction(QStringLiteral("collectReaderData"), std::move(work));
    co_return std::move(*topics);
}

bool isEmpty(const QList<ReaderTopic> &topics)
{
    return std::all_of(topics.begin(), topics.end(), [](const ReaderTopic &t) {
        return t.notes.isEmpty() && t.bookmarks.isEmpty() && t.marks.isEmpty();
    });
}

// ------------------------------------------------------------------ writing

QString readerDataAsMarkdown(const QList<ReaderTopic> &topics)
{
    QString out = QStringLiteral("# My notes and marks\n");
    for (const ReaderTopic &topic : topics) {
        out += QStringLiteral("\n## %1\n").arg(shownTitle(topic));
        if (!topic.bookmarks.isEmpty())
            out += QStringLiteral("\nBookmarked on %1.\n").arg(topic.bookmarks.first().created);
        if (!topic.notes.isEmpty()) {
            out += QStringLiteral("\n### Notes\n");
            for (const ReaderTopic::Note &note : topic.notes)
                out += QStringLiteral("\n%1\n\n%2").arg(dayAndTime(note.date), fenced(note.text));
        }
        if (!topic.marks.isEmpty()) {
            out += QStringLiteral("\n### Marks\n");
            for (const ReaderTopic::Mark &mark : topic.marks)
                out += QStringLiteral("\n%1, %2%3\n\n%4")
                           .arg(displayName(mark.type), dayAndTime(mark.created),
                                mark.placed ? QString() : QStringLiteral(" (no longer in the page)"),
                                fenced(mark.text));
        }
    }
    return out;
}

QString readerDataAsHtml(const QList<ReaderTopic> &topics)
{
    QString out = QStringLiteral(
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>My notes and marks</title></head>"
        "<body>\n<h1>My notes and marks</h1>\n");
    for (const ReaderTopic &topic : topics) {
        out += QStringLiteral("<h2>%1</h2>\n").arg(shownTitle(topic).toHtmlEscaped());
        if (!topic.bookmarks.isEmpty())
            out += QStringLiteral("<p>Bookmarked on %1.</p>\n").arg(topic.bookmarks.first().created.toHtmlEscaped());
        if (!topic.notes.isEmpty()) {
            out += QStringLiteral("<h3>Notes</h3>\n");
            for (const ReaderTopic::Note &note : topic.notes)
                out += QStringLiteral("<p><small>%1</small></p>\n<div style=\"white-space: pre-wrap\">%2</div>\n")
                           .arg(dayAndTime(note.date), note.text.toHtmlEscaped());
        }
        if (!topic.marks.isEmpty()) {
            out += QStringLiteral("<h3>Marks</h3>\n<ul>\n");
            for (const ReaderTopic::Mark &mark : topic.marks)
                out += QStringLiteral("<li><small>%1, %2%3</small><div style=\"white-space: pre-wrap\">%4</div></li>\n")
                           .arg(displayName(mark.type), dayAndTime(mark.created),
                                mark.placed ? QString() : QStringLiteral(" (no longer in the page)"),
                                mark.text.toHtmlEscaped());
            out += QStringLiteral("</ul>\n");
        }
    }
    return out + QStringLiteral("</body></html>\n");
}

QByteArray readerDataAsJson(const QList<ReaderTopic> &topics)
{
    QJsonArray list;
    for (const ReaderTopic &topic : topics) {
        QJsonArray notes, bookmarks, marks;
        for (const ReaderTopic::Note &note : topic.notes)
            notes.append(QJsonObject{{QStringLiteral("text"), note.text}, {QStringLiteral("date"), note.date}});
        for (const ReaderTopic::Bookmark &bookmark : topic.bookmarks)
            bookmarks.append(QJsonObject{{QStringLiteral("created"), bookmark.created}});
        for (const ReaderTopic::Mark &mark : topic.marks)
            marks.append(QJsonObject{{QStringLiteral("id"), mark.id},
                                     {QStringLiteral("text"), mark.text},
                                     {QStringLiteral("type"), storedValue(mark.type)},
                                     {QStringLiteral("created"), mark.created},
                                     {QStringLiteral("placed"), mark.placed}});
        QJsonObject object{{QStringLiteral("id"), topic.topicId},      {QStringLiteral("title"), topic.title},
                           {QStringLiteral("removed"), topic.removed}, {QStringLiteral("notes"), notes},
                           {QStringLiteral("bookmarks"), bookmarks},   {QStringLiteral("marks"), marks}};
        if (topic.markedBody)
            object.insert(QStringLiteral("marked_body"), *topic.markedBody);
        list.append(object);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("format"), QString::fromLatin1(formatName)},
                                     {QStringLiteral("version"), formatVersion},
                                     {QStringLiteral("topics"), list}})
        .toJson(QJsonDocument::Indented);
}

// ------------------------------------------------------------------ reading a file back

namespace {

[[noreturn]] void refuse(const QString &what)
{
    throw AppException(QStringLiteral("This file cannot be imported: %1. Nothing was imported.").arg(what));
}

qint64 integer(const QJsonObject &object, const char *key, const QString &where)
{
    const QJsonValue value = object.value(QLatin1String(key));
    const double number = value.toDouble(std::nan(""));
    if (!value.isDouble() || !std::isfinite(number) || std::floor(number) != number ||
        std::abs(number) > 9007199254740992.0)
        refuse(QStringLiteral("%1 has no whole number \"%2\"").arg(where, QLatin1String(key)));
    return static_cast<qint64>(number);
}

QString text(const QJsonObject &object, const char *key, const QString &where, qint64 limit)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        refuse(QStringLiteral("%1 has no text \"%2\"").arg(where, QLatin1String(key)));
    const QString s = value.toString();
    if (s.size() > limit)
        refuse(
            QStringLiteral("the \"%2\" of %1 is longer than %L3 characters").arg(where, QLatin1String(key)).arg(limit));
    return s;
}

QJsonArray array(const QJsonObject &object, const char *key, const QString &where, int limit)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined())
        return {};
    if (!value.isArray())
        refuse(QStringLiteral("the \"%2\" of %1 is not a list").arg(where, QLatin1String(key)));
    if (value.toArray().size() > limit)
        refuse(QStringLiteral("%1 holds more than %L2 %3").arg(where).arg(limit).arg(QLatin1String(key)));
    return value.toArray();
}

QJsonObject object(const QJsonValue &value, const QString &where)
{
    if (!value.isObject())
        refuse(QStringLiteral("%1 is not an object").arg(where));
    return value.toObject();
}

} // namespace

QList<ReaderTopic> parseReaderData(const QByteArray &json, const ImportLimits &limits)
{
    if (json.size() > limits.fileBytes)
        refuse(QStringLiteral("it is larger than %L1 MB").arg(limits.fileBytes >> 20));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        refuse(QStringLiteral("it is not JSON (%1 at byte %2)").arg(error.errorString()).arg(error.offset));
    if (!document.isObject())
        refuse(QStringLiteral("it is not an export of Quillory"));
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("format")).toString() != QLatin1String(formatName))
        refuse(QStringLiteral("it is not an export of Quillory"));
    if (integer(root, "version", QStringLiteral("the file")) != formatVersion)
        refuse(QStringLiteral("it was written in a format this version does not read"));
    const QJsonArray list = array(root, "topics", QStringLiteral("the file"), limits.topics);
    QList<ReaderTopic> topics;
    topics.reserve(list.size());
    qint64 items = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString where = QStringLiteral("topic %1").arg(i + 1);
        const QJsonObject t = object(list.at(i), where);
        ReaderTopic topic;
        topic.topicId = integer(t, "id", where);
        topic.title = text(t, "title", where, limits.textChars);
        topic.removed = t.value(QStringLiteral("removed")).toBool(false);
        for (const QJsonValue &n : array(t, "notes", where, limits.itemsPerTopic)) {
            const QJsonObject note = object(n, QStringLiteral("a note of ") + where);
            topic.notes.append({text(note, "text", QStringLiteral("a note of ") + where, limits.textChars),
                                integer(note, "date", QStringLiteral("a note of ") + where)});
        }
        for (const QJsonValue &b : array(t, "bookmarks", where, limits.itemsPerTopic)) {
            const QJsonObject bookmark = object(b, QStringLiteral("a bookmark of ") + where);
            topic.bookmarks.append({text(bookmark, "created", QStringLiteral("a bookmark of ") + where, 64)});
        }
        for (const QJsonValue &m : array(t, "marks", where, limits.itemsPerTopic)) {
            const QString at = QStringLiteral("a mark of ") + where;
            const QJsonObject mark = object(m, at);
            const std::optional<AnnotationType> type = annotationTypeFromStored(text(mark, "type", at, 64));
            if (!type)
                refuse(QStringLiteral("%1 is of a kind this version does not know").arg(at));
            topic.marks.append({integer(mark, "id", at), text(mark, "text", at, limits.textChars), *type,
                                integer(mark, "created", at), mark.value(QStringLiteral("placed")).toBool(false)});
        }
        if (t.contains(QStringLiteral("marked_body")))
            topic.markedBody = text(t, "marked_body", where, limits.bodyChars);
        items += topic.notes.size() + topic.bookmarks.size() + topic.marks.size();
        if (items > limits.items)
            refuse(QStringLiteral("it holds more than %L1 notes, bookmarks and marks").arg(limits.items));
        topics.append(std::move(topic));
    }
    return topics;
}

QString ImportOutcome::summary() const
{
    if (notes == 0 && bookmarks == 0 && marks == 0)
        return QStringLiteral("Everything in the file was already here: nothing was added");
    QString text = QStringLiteral("Imported %1 notes, %2 bookmarks and %3 marks").arg(notes).arg(bookmarks).arg(marks);
    if (marksNotPlaced > 0)
        text += QStringLiteral(" (%1 of the marks are no longer in their page)").arg(marksNotPlaced);
    return text;
}

namespace {

// The imported marked body as a guide to where the new marks go: only its marks being imported
// keep their element, renamed to their new rows and reduced to a span of their kind's class; every
// other element loses its mark attribute. What the guide holds besides is only read, never stored.
QString markGuide(const QString &markedBody, const QHash<qint64, std::pair<qint64, AnnotationType>> &renamed)
{
    HtmlDocument document = HtmlDocument::parse(markedBody);
    const QString attribute = QString::fromLatin1(annotationIdAttribute);
    document.body()->forEachElement([&](HtmlNode &element) {
        if (!element.hasAttribute(attribute))
            return;
        bool ok = false;
        const qint64 old = element.attribute(attribute).toLongLong(&ok);
        const auto found = ok ? renamed.constFind(old) : renamed.cend();
        if (found == renamed.cend() || !element.isElement("span")) {
            element.removeAttribute(attribute);
            return;
        }
        element.attributes = {{QStringLiteral("class"), markClass(found->second)},
                              {attribute, QString::number(found->first)}};
    });
    return storedBodyText(document);
}

} // namespace

QCoro::Task<ImportOutcome> importReaderData(std::shared_ptr<LocalDb> db, QList<ReaderTopic> topics)
{
    auto outcome = std::make_shared<ImportOutcome>();
    std::function<bool(DbTransaction &)> work = [topics, outcome](DbTransaction &transaction) {
        *outcome = {};
        for (const ReaderTopic &topic : topics) {
            const DbRows here = transaction.query(QStringLiteral("SELECT title, body FROM xenon_data WHERE id = ?"),
                                                  QVariantList() << topic.topicId);
            // The title goes with each row, so that it outlives a topic that is not (or no longer) here.
            const QString title = here.isEmpty() ? topic.title : here.first().value(QStringLiteral("title")).toString();
            for (const ReaderTopic::Note &note : topic.notes) {
                if (!transaction
                         .query(QStringLiteral("SELECT 1 FROM xenon_note WHERE data_id = ? AND text = ? AND date = ?"),
                                QVariantList() << topic.topicId << note.text << note.date)
                         .isEmpty())
                    continue;
                transaction.execute(
                    QStringLiteral("INSERT INTO xenon_note (text, date, data_id, title) VALUES (?, ?, ?, ?)"),
                    QVariantList() << note.text << note.date << topic.topicId << title);
                ++outcome->notes;
            }
            const qsizetype bookmarked = transaction
                                             .query(QStringLiteral("SELECT id FROM xenon_bookmark WHERE data_id = ?"),
                                                    QVariantList() << topic.topicId)
                                             .size();
            for (qsizetype i = bookmarked; i < topic.bookmarks.size(); ++i) {
                transaction.execute(
                    QStringLiteral("INSERT INTO xenon_bookmark (data_id, created, title) VALUES (?, ?, ?)"),
                    QVariantList() << topic.topicId << topic.bookmarks.at(i).created << title);
                ++outcome->bookmarks;
            }
            QHash<qint64, std::pair<qint64, AnnotationType>> renamed; // old id -> new id, kind
            QList<qint64> toPlace;
            for (const ReaderTopic::Mark &mark : topic.marks) {
                if (!transaction
                         .query(QStringLiteral(
                                    "SELECT 1 FROM xenon_annotation WHERE data_id = ? AND text = ? AND type = ? "
                                    "AND created = ?"),
                                QVariantList() << topic.topicId << mark.text << storedValue(mark.type) << mark.created)
                         .isEmpty())
                    continue;
                // Its own id where no row has it (a fresh home), so the body's marks read as before.
                const bool idFree = mark.id > 0 &&
                                    transaction
                                        .query(QStringLiteral("SELECT 1 FROM xenon_annotation WHERE id = ?"),
                                               QVariantList() << mark.id)
                                        .isEmpty();
                if (idFree)
                    transaction.execute(
                        QStringLiteral(
                            "INSERT INTO xenon_annotation (id, text, type, data_id, created) VALUES (?, ?, ?, ?, ?)"),
                        QVariantList() << mark.id << mark.text << storedValue(mark.type) << topic.topicId
                                       << mark.created);
                else
                    transaction.execute(
                        QStringLiteral(
                            "INSERT INTO xenon_annotation (text, type, data_id, created) VALUES (?, ?, ?, ?)"),
                        QVariantList() << mark.text << storedValue(mark.type) << topic.topicId << mark.created);
                const qint64 id = transaction.lastInsertId();
                ++outcome->marks;
                if (mark.placed && !renamed.contains(mark.id)) {
                    renamed.insert(mark.id, {id, mark.type});
                    toPlace << id;
                } else {
                    ++outcome->marksNotPlaced;
                }
            }
            if (toPlace.isEmpty())
                continue;
            if (here.isEmpty() || !topic.markedBody) {
                outcome->marksNotPlaced += int(toPlace.size());
                continue;
            }
            const CarriedMarks carried = carryMarks(markGuide(*topic.markedBody, renamed),
                                                    here.first().value(QStringLiteral("body")).toString(), toPlace);
            outcome->marksNotPlaced += int(toPlace.size() - carried.kept.size());
            if (carried.body)
                outcome->markedTopics << topic.topicId;
            if (carried.body)
                transaction.execute(QStringLiteral("UPDATE xenon_data SET body = ? WHERE id = ?"),
                                    QVariantList() << *carried.body << topic.topicId);
        }
        return true;
    };
    co_await db->transaction(QStringLiteral("importReaderData"), std::move(work));
    co_return *outcome;
}

// ------------------------------------------------------------------ files

QCoro::Task<> writeReaderData(std::shared_ptr<LocalDb> db, QString path)
{
    const QList<ReaderTopic> topics = co_await collectReaderData(db);
    QByteArray bytes;
    if (path.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive))
        bytes = readerDataAsJson(topics);
    else if (path.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive) ||
             path.endsWith(QStringLiteral(".htm"), Qt::CaseInsensitive))
        bytes = readerDataAsHtml(topics).toUtf8();
    else
        bytes = readerDataAsMarkdown(topics).toUtf8();
    // Off the window's thread: the write waits for the disk to sync.
    QFuture<QString> writing = QtConcurrent::run(replaceFileDurably, path, bytes);
    const QString error = co_await std::move(writing);
    if (!error.isEmpty())
        throw AppException(QStringLiteral("Your notes and marks could not be written to %1: %2")
                               .arg(QDir::toNativeSeparators(path), error));
}

QCoro::Task<ImportOutcome> importReaderDataFile(std::shared_ptr<LocalDb> db, QString path, ImportLimits limits)
{
    // Read and checked off the window's thread. A failure there comes back as the reader's words:
    // an exception would reach this thread only wrapped.
    struct Read {
        QList<ReaderTopic> topics;
        QString failure;
    };
    QFuture<Read> reading = QtConcurrent::run([path, limits]() -> Read {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {{},
                    QStringLiteral("%1 could not be read: %2").arg(QDir::toNativeSeparators(path), file.errorString())};
        // One byte past the bound tells a file that is too large without reading all of it.
        const QByteArray bytes = file.read(limits.fileBytes + 1);
        try {
            return {parseReaderData(bytes, limits), {}};
        } catch (const AppException &refused) {
            return {{}, refused.message()};
        }
    });
    Read read = co_await std::move(reading);
    if (!read.failure.isEmpty())
        throw AppException(read.failure);
    co_return co_await importReaderData(db, std::move(read.topics));
}

QCoro::Task<QFileDialog *> exportReaderData(ProviderContainer container, QWidget *parent)
{
    QPointer<QWidget> over = parent;
    auto db = container.read(localDbProvider);
    auto bus = container.read(eventBusProvider);
    QList<ReaderTopic> topics;
    try {
        topics = co_await collectReaderData(db);
    } catch (...) {
        bus->emit(
            NavigationEvent::snackBar(AppSnackbar::text(errorText(std::current_exception()), AppSnackbarType::error)));
        co_return nullptr;
    }
    if (isEmpty(topics)) {
        bus->emit(NavigationEvent::snackBar(AppSnackbar::text(
            QStringLiteral("There is nothing to export yet: no notes, marks or bookmarks"), AppSnackbarType::error)));
        co_return nullptr;
    }
    auto *dialog = new QFileDialog(over, QStringLiteral("Export My Notes and Marks"));
    dialog->setObjectName(QStringLiteral("exportReaderDataDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setNameFilters({QStringLiteral("Markdown (*.md)"), QStringLiteral("HTML (*.html)"),
                            QStringLiteral("Quillory data, for Import (*.json)")});
    dialog->setDefaultSuffix(QStringLiteral("md"));
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog->selectFile(QStringLiteral("My Quillory notes and marks.md"));
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog, [dialog](const QString &filter) {
        dialog->setDefaultSuffix(filter.startsWith(QStringLiteral("HTML"))       ? QStringLiteral("html")
                                 : filter.startsWith(QStringLiteral("Quillory")) ? QStringLiteral("json")
                                                                                 : QStringLiteral("md"));
    });
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [db, bus](const QString &path) {
        spawn([](std::shared_ptr<LocalDb> store, std::shared_ptr<EventBus> events, QString target) -> QCoro::Task<> {
            QString message =
                QStringLiteral("Your notes and marks were exported to %1").arg(QDir::toNativeSeparators(target));
            AppSnackbarType type = AppSnackbarType::success;
            try {
                QCoro::Task<> writing = writeReaderData(store, target);
                co_await std::move(writing);
            } catch (...) {
                message = errorText(std::current_exception());
                type = AppSnackbarType::error;
            }
            events->emit(NavigationEvent::snackBar(AppSnackbar::text(message, type)));
        }(db, bus, path));
    });
    dialog->open();
    co_return dialog;
}

QFileDialog *importReaderDataDialog(ProviderContainer container, QWidget *parent)
{
    auto *dialog = new QFileDialog(parent, QStringLiteral("Import My Notes and Marks"));
    dialog->setObjectName(QStringLiteral("importReaderDataDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters({QStringLiteral("Quillory data (*.json)")});
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    auto db = container.read(localDbProvider);
    auto bus = container.read(eventBusProvider);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [db, bus](const QString &path) {
        spawn([](std::shared_ptr<LocalDb> store, std::shared_ptr<EventBus> events, QString source) -> QCoro::Task<> {
            QString message;
            AppSnackbarType type = AppSnackbarType::success;
            try {
                QCoro::Task<ImportOutcome> importing = importReaderDataFile(store, source);
                const ImportOutcome outcome = co_await std::move(importing);
                message = outcome.summary();
                // Every list and page that shows the reader's data reads it again.
                events->emit(NotesRefreshEvent());
                events->emit(BookmarksRefreshEvent());
                events->emit(AnnotationRefreshEvent());
                for (qint64 topic : outcome.markedTopics)
                    events->emit(MarksChangedEvent(topic));
            } catch (...) {
                message = errorText(std::current_exception());
                type = AppSnackbarType::error;
            }
            events->emit(NavigationEvent::snackBar(AppSnackbar::text(message, type)));
        }(db, bus, path));
    });
    dialog->open();
    return dialog;
}

} // namespace qly
