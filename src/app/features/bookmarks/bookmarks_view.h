// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/shared/models/bookmark.h"
#include "providers/provider.h"

#include <QAbstractListModel>
#include <QWidget>

class QListView;
class QStackedWidget;
class QLabel;

namespace qly {

class AppLoadingIndicator;
class BookmarksController;

// The bookmarks as rows: their titles, newest first; a bookmark whose topic is no longer in the
// encyclopedia shows the title it had, marked so, in the quieter text colour.
class BookmarksModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TopicIdRole = Qt::UserRole + 1, RemovedRole, TitleRole };
    using QAbstractListModel::QAbstractListModel;
    void show(QList<Bookmark> bookmarks);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<Bookmark> m_bookmarks;
};

// The "Bookmarks" panel: every bookmark, newest first; a tap opens its topic, a double tap or a
// long press opens it on a new tab. A bookmark of a topic that is no longer there opens nothing:
// a tap says so. A row's context menu opens it (here or on a new tab) or removes it; Delete
// removes the current row's. A removal can be undone from its snackbar for a few seconds.
class BookmarksView final : public QWidget {
    Q_OBJECT
public:
    explicit BookmarksView(ProviderContainer container, QWidget *parent = nullptr);
    QListView *list() const { return m_list; }
    // The text shown in place of the list ("No bookmarks", a failure), or empty.
    QString message() const;
    // The context menu of a row, as a right click opens it.
    static QString openEntry() { return QStringLiteral("Open"); }
    static QString openOnNewTabEntry() { return QStringLiteral("Open in New Tab"); }
    static QString removeEntry() { return QStringLiteral("Remove bookmark"); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void remove(const QModelIndex &index);
    void tapped(const QModelIndex &index);

    ProviderContainer m_container;
    Subscription m_keepAlive;
    std::shared_ptr<BookmarksController> m_controller;
    Subscription m_subscription;
    QStackedWidget *m_body;
    QWidget *m_loading;
    QLabel *m_message;
    QListView *m_list;
    BookmarksModel *m_model;
};

} // namespace qly
