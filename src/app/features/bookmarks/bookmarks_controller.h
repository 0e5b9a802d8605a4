// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/shared/models/bookmark.h"
#include "app/utils/navigation.h"
#include "providers/async_value.h"
#include "providers/provider.h"
#include "providers/state_notifier.h"

#include <QList>

#include "providers/task.h"

#include <memory>
#include <optional>

namespace qly {

class BookmarksService;
class EventBus;
class LocalDb;

// The list of all bookmarks, and the ways to add, remove or toggle one.
class BookmarksController final : public StateNotifier<AsyncValue<QList<Bookmark>>>,
                                  public NavigationController,
                                  public std::enable_shared_from_this<BookmarksController> {
public:
    // Without a database, a removal cannot be undone.
    BookmarksController(std::shared_ptr<BookmarksService> service, std::shared_ptr<EventBus> bus,
                        std::shared_ptr<LocalDb> db = {});

    // Reads the list again.
    void reload();
    // Each: the change, the list read again, the lookups told, the snackbar. A failure is passed on
    // and changes nothing else.
    QCoro::Task<> addBookmark(qint64 topicId);
    QCoro::Task<> removeBookmark(qint64 topicId);
    // The removal as the Bookmarks panel makes it: the topic's bookmarks go, and a snackbar offers
    // for a few seconds to put their rows back exactly as they were.
    QCoro::Task<> removeBookmarkWithUndo(qint64 topicId);
    // Removes the topic's bookmarks when the last loaded list has one, else adds one; nothing while
    // there is no list. Returns at once.
    void addOrRemoveBookmark(qint64 topicId);

protected:
    std::shared_ptr<EventBus> eventBus() const override { return m_bus; }
    QString controllerName() const override { return QStringLiteral("BookmarksController"); }

private:
    QCoro::Task<> load();
    QCoro::Task<> changed(QString message);

    std::shared_ptr<BookmarksService> m_service;
    std::shared_ptr<EventBus> m_bus;
    std::shared_ptr<LocalDb> m_db;
    // An update may rename or remove the topics of bookmarks: the list is read again after it.
    Subscription m_updates;
    Subscription m_refreshes;
    quint64 m_loads = 0;
};

extern const AutoDisposeProvider<BookmarksController> bookmarksControllerProvider;
// The bookmark of one topic (or none), read again after every change of the bookmarks.
extern const AutoDisposeFamily<qint64, AsyncValue<std::optional<Bookmark>>> bookmarkBydataProvider;

} // namespace qly
