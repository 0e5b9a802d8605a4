// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "bookmarks_controller.h"
#include "bookmarks_service.h"
#include "app/shared/services/local_db.h"
#include "app/shared/services/user_rows.h"
#include "app/utils/event_bus.h"
#include "app/utils/exception.h"
#include "app/utils/zone.h"

namespace qly {

const AutoDisposeProvider<BookmarksController> bookmarksControllerProvider{
    QStringLiteral("bookmarksControllerProvider"), [](Ref &ref) {
        auto controller = std::make_shared<BookmarksController>(ref.read(bookmarksServiceProvider),
                                                                ref.read(eventBusProvider), ref.read(localDbProvider));
        controller->reload();
        ref.onDispose([weak = std::weak_ptr<BookmarksController>(controller)] {
            if (auto alive = weak.lock())
                alive->dispose();
        });
        return controller;
    }};

const AutoDisposeFamily<qint64, AsyncValue<std::optional<Bookmark>>> bookmarkBydataProvider{
    [](Ref &ref, const qint64 &topicId) -> QCoro::Task<std::optional<Bookmark>> {
        listenAndRefresh<BookmarksRefreshEvent>(ref);
        return [](std::shared_ptr<BookmarksService> service, qint64 id) -> QCoro::Task<std::optional<Bookmark>> {
            co_return co_await service->getBookmarkByData(id);
        }(ref.read(bookmarksServiceProvider), topicId);
    }};

BookmarksController::BookmarksController(std::shared_ptr<BookmarksService> service, std::shared_ptr<EventBus> bus,
                                         std::shared_ptr<LocalDb> db)
    : StateNotifier(AsyncValue<QList<Bookmark>>::loading()), m_service(std::move(service)), m_bus(std::move(bus)),
      m_db(std::move(db))
{
    m_updates = m_bus->on<UpdateEvent>([this](const UpdateEvent &) { reload(); });
    // Bookmarks written elsewhere (an import) are read again too.
    m_refreshes = m_bus->on<BookmarksRefreshEvent>([this](const BookmarksRefreshEvent &) { reload(); });
}

void BookmarksController::reload()
{
    spawn(load());
}

QCoro::Task<> BookmarksController::load()
{
    std::weak_ptr<BookmarksController> alive = weak_from_this();
    auto service = m_service;
    const quint64 load = ++m_loads;
    AsyncValue<QList<Bookmark>> next;
    try {
        next = AsyncValue<QList<Bookmark>>::data(co_await service->getBookmarks());
    } catch (...) {
        next = AsyncValue<QList<Bookmark>>::error(std::current_exception());
    }
    auto self = alive.lock();
    if (self && self->m_loads == load) // a later reload has the last word
        self->setState(std::move(next));
}

QCoro::Task<> BookmarksController::changed(QString message)
{
    auto self = shared_from_this();
    self->reload();
    self->m_bus->emit(BookmarksRefreshEvent());
    self->showSnackbar(message);
    co_return;
}

QCoro::Task<> BookmarksController::addBookmark(qint64 topicId)
{
    auto self = shared_from_this();
    auto service = m_service;
    co_await service->addBookmark(topicId);
    co_await self->changed(QStringLiteral("Topic has been Added to Bookmarks"));
}

QCoro::Task<> BookmarksController::removeBookmark(qint64 topicId)
{
    auto self = shared_from_this();
    auto service = m_service;
    co_await service->removeBookmark(topicId);
    co_await self->changed(QStringLiteral("Topic has been Removed from Bookmarks"));
}

QCoro::Task<> BookmarksController::removeBookmarkWithUndo(qint64 topicId)
{
    std::weak_ptr<BookmarksController> alive = weak_from_this();
    auto db = m_db;
    auto bus = m_bus;
    const TakenRows taken = co_await takeRows(db, LocalDbTableNames::bookmark, QStringLiteral("data_id = ?"),
                                              QVariantList() << topicId);
    if (auto self = alive.lock())
        self->reload();
    bus->emit(BookmarksRefreshEvent());
    if (taken.rows.isEmpty())
        co_return;
    std::weak_ptr<EventBus> weakBus = bus;
    bus->emit(NavigationEvent::snackBar(
        Snackbar::withUndo(QStringLiteral("Topic has been Removed from Bookmarks"), [db, weakBus, alive, taken] {
            spawn([](std::shared_ptr<LocalDb> store, std::weak_ptr<EventBus> events,
                     std::weak_ptr<BookmarksController> list, TakenRows rows) -> QCoro::Task<> {
                try {
                    co_await putRowsBack(store, rows);
                } catch (...) {
                    if (auto told = events.lock())
                        told->emit(NavigationEvent::snackBar(
                            AppSnackbar::text(QStringLiteral("The bookmark could not be put back: %1")
                                                  .arg(errorText(std::current_exception())),
                                              AppSnackbarType::error)));
                    co_return;
                }
                if (auto controller = list.lock())
                    controller->reload();
                if (auto told = events.lock())
                    told->emit(BookmarksRefreshEvent());
            }(db, weakBus, alive, taken));
        })));
}

void BookmarksController::addOrRemoveBookmark(qint64 topicId)
{
    const QList<Bookmark> *list = state().valueOrNull();
    if (!list)
        return;
    const bool bookmarked = std::any_of(list->begin(), list->end(),
                                        [topicId](const Bookmark &b) { return b.dataId() == topicId; });
    spawn(bookmarked ? removeBookmark(topicId) : addBookmark(topicId));
}

} // namespace qly
