// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "notes_controller.h"
#include "notes_service.h"
#include "app/utils/event_bus.h"
#include "app/shared/services/local_db.h"
#include "app/shared/services/user_rows.h"
#include "app/utils/exception.h"
#include "app/utils/zone.h"

namespace qly {

const Provider<NotesController> notesControllerProvider{
    QStringLiteral("notesControllerProvider"),
    [](Ref &ref) {
        return std::make_shared<NotesController>(ref.read(notesServiceProvider), ref.read(eventBusProvider),
                                                 ref.read(localDbProvider));
    },
};

const AutoDisposeFamily<qint64, AsyncValue<QList<Note>>> notesByTopicProvider{
    [](Ref &ref, const qint64 &topicId) -> QCoro::Task<QList<Note>> {
        listenAndRefresh<NotesRefreshEvent>(ref);
        return [](std::shared_ptr<NotesService> service, qint64 id) -> QCoro::Task<QList<Note>> {
            co_return co_await service->getNotesByTopic(id);
        }(ref.read(notesServiceProvider), topicId);
    }};

const AutoDisposeProvider<AsyncValue<QList<RawTopic>>> noteTopicsProvider{
    QStringLiteral("noteTopicsProvider"), [](Ref &ref) -> QCoro::Task<QList<RawTopic>> {
        listenAndRefresh<NotesRefreshEvent>(ref);
        return [](std::shared_ptr<NotesService> service) -> QCoro::Task<QList<RawTopic>> {
            co_return co_await service->getNoteTopics();
        }(ref.read(notesServiceProvider));
    }};

const AutoDisposeProvider<AsyncValue<QList<NoteEntry>>> noteEntriesProvider{
    QStringLiteral("noteEntriesProvider"), [](Ref &ref) -> QCoro::Task<QList<NoteEntry>> {
        listenAndRefresh<NotesRefreshEvent>(ref);
        listenAndRefresh<UpdateEvent>(ref); // an update may rename a topic
        return [](std::shared_ptr<NotesService> service) -> QCoro::Task<QList<NoteEntry>> {
            co_return co_await service->getNoteEntries();
        }(ref.read(notesServiceProvider));
    }};

// The commands hand their task straight on (compiler: temporaries, see providers/task.h).
QCoro::Task<> NotesController::addNote(NoteAddState state)
{
    return runAsync(
        [service = m_service, bus = m_bus, state](Progress, Message) -> QCoro::Task<> {
            // Only white space is no note either: it would be stored as an empty one.
            if (state.title().trimmed().isEmpty())
                throw AppException(QStringLiteral("Write a note first"));
            co_await service->addNote(state);
            bus->emit(NotesRefreshEvent());
        },
        QStringLiteral("addNote"), false);
}

QCoro::Task<> NotesController::deleteNote(qint64 id)
{
    return runAsync(
        [service = m_service, bus = m_bus, id](Progress, Message) -> QCoro::Task<> {
            co_await service->deleteNote(id);
            bus->emit(NotesRefreshEvent());
        },
        QStringLiteral("deleteNote"), false);
}

QCoro::Task<> NotesController::deleteNoteByTopic(qint64 topicId)
{
    return runAsync(
        [service = m_service, bus = m_bus, topicId](Progress, Message) -> QCoro::Task<> {
            co_await service->deleteNoteByTopic(topicId);
            bus->emit(NotesRefreshEvent());
        },
        QStringLiteral("deleteNoteByTopic"), false);
}

QCoro::Task<> NotesController::editNote(qint64 id, QString text)
{
    return runAsync(
        [service = m_service, bus = m_bus, id, text](Progress, Message) -> QCoro::Task<> {
            if (text.trimmed().isEmpty())
                throw AppException(QStringLiteral("Write a note first"));
            co_await service->updateNote(id, text);
            bus->emit(NotesRefreshEvent());
        },
        QStringLiteral("editNote"), false);
}

QCoro::Task<> NotesController::deleteNoteWithUndo(qint64 id)
{
    return deleteWithUndo(QStringLiteral("id = ?"), QVariantList() << id, QStringLiteral("deleteNote"));
}

QCoro::Task<> NotesController::deleteTopicNotesWithUndo(qint64 topicId)
{
    return deleteWithUndo(QStringLiteral("data_id = ?"), QVariantList() << topicId, QStringLiteral("deleteNoteByTopic"));
}

QCoro::Task<> NotesController::deleteWithUndo(QString where, QVariantList arguments, QString name)
{
    return runAsync(
        [db = m_db, bus = m_bus, where, arguments](Progress, Message) -> QCoro::Task<> {
            const TakenRows taken = co_await takeRows(db, LocalDbTableNames::note, where, arguments);
            if (taken.rows.isEmpty())
                co_return;
            bus->emit(NotesRefreshEvent());
            const QString text = taken.rows.size() == 1 ? QStringLiteral("Note deleted")
                                                        : QStringLiteral("%1 notes deleted").arg(taken.rows.size());
            std::weak_ptr<EventBus> weakBus = bus;
            bus->emit(NavigationEvent::snackBar(Snackbar::withUndo(text, [db, weakBus, taken] {
                spawn([](std::shared_ptr<LocalDb> store, std::weak_ptr<EventBus> events,
                         TakenRows rows) -> QCoro::Task<> {
                    try {
                        co_await putRowsBack(store, rows);
                    } catch (...) {
                        if (auto alive = events.lock())
                            alive->emit(NavigationEvent::snackBar(
                                AppSnackbar::text(QStringLiteral("The notes could not be put back: %1")
                                                      .arg(errorText(std::current_exception())),
                                                  AppSnackbarType::error)));
                        co_return;
                    }
                    if (auto alive = events.lock())
                        alive->emit(NotesRefreshEvent());
                }(db, weakBus, taken));
            })));
        },
        std::move(name), false);
}

} // namespace qly
