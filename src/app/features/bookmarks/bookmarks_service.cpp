// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "bookmarks_service.h"
#include "app/shared/services/local_db.h"
#include "app/utils/exception.h"
#include "app/utils/logger.h"

#include <QJsonObject>

namespace qly {

namespace {
// Rows to records; a row that cannot be one fails the whole read, logged.
QList<Bookmark> bookmarksOf(const DbRows &rows, const QString &what)
{
    QList<Bookmark> bookmarks;
    try {
        for (const DbRow &row : rows)
            bookmarks.append(Bookmark::fromJson(QJsonObject::fromVariantMap(row)));
    } catch (const std::exception &e) {
        logError(QStringLiteral("%1: %2").arg(what, QString::fromUtf8(e.what())));
        throw;
    }
    return bookmarks;
}
} // namespace

namespace {
// A read whose failure is logged and passed on.
QCoro::Task<DbRows> loggedRead(std::shared_ptr<LocalDb> db, QString sql, QVariantList arguments, QString what)
{
    try {
        co_return co_await db->rawQuery(std::move(sql), std::move(arguments));
    } catch (const AppException &e) {
        logError(QStringLiteral("%1: %2").arg(what, e.message()));
        throw;
    }
}
} // namespace

// Argument lists are built with << (compiler: braced lists, see providers/task.h).
// Every bookmark, its topic there or not: the topic's title where it is, else the title stored
// with the row ("Untitled" for a row from before titles were stored whose topic had gone
// already). A topic that is there without a title still fails the read.
QString allSql()
{
    return QStringLiteral("SELECT xenon_bookmark.data_id AS data_id, xenon_bookmark.id AS id, "
                          "CASE WHEN xenon_data.id IS NULL THEN coalesce(xenon_bookmark.title, 'Untitled') "
                          "ELSE xenon_data.title END AS title, xenon_data.id IS NULL AS removed "
                          "FROM xenon_bookmark LEFT JOIN xenon_data ON xenon_bookmark.data_id = xenon_data.id "
                          "ORDER BY xenon_bookmark.id DESC");
}

// The lookup of a topic's toolbar button: only a topic that is there has one.
QString byDataSql()
{
    return QStringLiteral("SELECT xenon_bookmark.data_id AS data_id, xenon_data.id AS id, xenon_data.title AS title "
                          "FROM xenon_bookmark INNER JOIN xenon_data ON xenon_bookmark.data_id = xenon_data.id "
                          "WHERE xenon_bookmark.data_id = ?");
}

QCoro::Task<QList<Bookmark>> LocalDbBookmarkServiceImpl::getBookmarks()
{
    const QString what = QStringLiteral("getBookmarks");
    const DbRows rows = co_await loggedRead(m_db, allSql(), {}, what);
    co_return bookmarksOf(rows, what);
}

QCoro::Task<std::optional<Bookmark>> LocalDbBookmarkServiceImpl::getBookmarkByData(qint64 topicId)
{
    const QString what = QStringLiteral("getBookmarkByData");
    const DbRows rows = co_await loggedRead(m_db, byDataSql(), QVariantList() << topicId, what);
    const QList<Bookmark> found = bookmarksOf(rows, what);
    if (found.isEmpty())
        co_return std::nullopt;
    co_return found.first();
}

QCoro::Task<> LocalDbBookmarkServiceImpl::addBookmark(qint64 topicId)
{
    auto db = m_db;
    // One statement: a topic that already has a bookmark gets no second one, whoever asks twice.
    // The topic's title goes with the row, so that the bookmark outlives the topic.
    co_await db->rawQuery(QStringLiteral("INSERT INTO xenon_bookmark (data_id, created, title) "
                                         "SELECT ?, date('now'), (SELECT title FROM xenon_data WHERE id = ?) "
                                         "WHERE NOT EXISTS (SELECT 1 FROM xenon_bookmark WHERE data_id = ?)"),
                          QVariantList() << topicId << topicId << topicId);
}

QCoro::Task<> LocalDbBookmarkServiceImpl::removeBookmark(qint64 topicId)
{
    auto db = m_db;
    co_await db->remove(LocalDbTableNames::bookmark, QStringLiteral("data_id = ?"), QVariantList() << topicId);
}

const Provider<BookmarksService> bookmarksServiceProvider{
    QStringLiteral("bookmarksServiceProvider"),
    [](Ref &ref) { return std::make_shared<LocalDbBookmarkServiceImpl>(ref.watch(localDbProvider)); }};

} // namespace qly
