// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/shared/models/bookmark.h"
#include "providers/provider.h"

#include <QList>

#include "providers/task.h"

#include <optional>

namespace qly {

class LocalDb;

// The reader's bookmarks in the content database. Each row keeps its topic's title from when it
// was made; a bookmark of a topic that is there shows the topic's current title, one of a topic
// that is no longer there the kept one, marked removed.
class BookmarksService {
public:
    virtual ~BookmarksService() = default;
    // Newest first, those of removed topics among them.
    virtual QCoro::Task<QList<Bookmark>> getBookmarks() = 0;
    // The topic's bookmark (its id is the topic's), if any.
    virtual QCoro::Task<std::optional<Bookmark>> getBookmarkByData(qint64 topicId) = 0;
    virtual QCoro::Task<> addBookmark(qint64 topicId) = 0;
    // Removes every bookmark of the topic.
    virtual QCoro::Task<> removeBookmark(qint64 topicId) = 0;
};

class LocalDbBookmarkServiceImpl final : public BookmarksService {
public:
    explicit LocalDbBookmarkServiceImpl(std::shared_ptr<LocalDb> db) : m_db(std::move(db)) {}
    QCoro::Task<QList<Bookmark>> getBookmarks() override;
    QCoro::Task<std::optional<Bookmark>> getBookmarkByData(qint64 topicId) override;
    QCoro::Task<> addBookmark(qint64 topicId) override;
    QCoro::Task<> removeBookmark(qint64 topicId) override;

private:
    std::shared_ptr<LocalDb> m_db;
};

extern const Provider<BookmarksService> bookmarksServiceProvider;

} // namespace qly
