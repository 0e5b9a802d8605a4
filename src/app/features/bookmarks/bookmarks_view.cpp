// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "bookmarks_view.h"
#include "bookmarks_controller.h"
#include "app/shared/workspace/topic_opener.h"
#include "app/shared/workspace/workspace.h"
#include "app/shared/views/app_loading_indicator.h"
#include "app/utils/event_bus.h"
#include "app/utils/exception.h"
#include "app/utils/navigation_event.h"
#include "app/utils/theme.h"
#include "app/utils/zone.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace qly {

void BookmarksModel::show(QList<Bookmark> bookmarks)
{
    beginResetModel();
    m_bookmarks = std::move(bookmarks);
    endResetModel();
}

int BookmarksModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_bookmarks.size());
}

QVariant BookmarksModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_bookmarks.size())
        return {};
    const Bookmark &bookmark = m_bookmarks.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return bookmark.removed() ? QStringLiteral("%1 (no longer in the encyclopedia)").arg(bookmark.title())
                                  : bookmark.title();
    case Qt::ToolTipRole:
        return bookmark.removed() ? QStringLiteral("%1: the encyclopedia no longer has this topic. "
                                                   "Press Delete to remove the bookmark.")
                                        .arg(bookmark.title())
                                  : bookmark.title();
    case Qt::ForegroundRole:
        if (bookmark.removed())
            return AppTheme::scheme().onSurfaceVariant;
        return {};
    case TitleRole:
        return bookmark.title();
    case TopicIdRole:
        return bookmark.dataId();
    case RemovedRole:
        return bookmark.removed();
    default:
        return {};
    }
}

BookmarksView::BookmarksView(ProviderContainer container, QWidget *parent)
    : QWidget(parent), m_container(container), m_body(new QStackedWidget(this)),
      m_loading(new AppLoadingIndicator(m_body)), m_message(new QLabel(m_body)), m_list(new QListView(m_body)),
      m_model(new BookmarksModel(m_list))
{
    setObjectName(QStringLiteral("bookmarksView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setMargin(16);
    m_list->setObjectName(QStringLiteral("bookmarksList"));
    m_list->setModel(m_model);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection); // the current row, for Delete
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setUniformItemSizes(true);
    m_list->setMouseTracking(true);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"
                                         "QListView::item { padding: 10px 16px; border-bottom: 1px solid %1; }"
                                         "QListView::item:hover { background: %2; }")
                              .arg(AppTheme::scheme().outlineVariant.name(),
                                   AppTheme::tintAlpha(AppTheme::scheme().onSurface, 0.05).name(QColor::HexArgb)));
    m_body->addWidget(m_loading);
    m_body->addWidget(m_message);
    m_body->addWidget(m_list);
    new TopicOpener(m_list, container, [](const QModelIndex &index) -> std::optional<qint64> {
        if (index.data(BookmarksModel::RemovedRole).toBool())
            return std::nullopt; // nothing to open
        return index.data(BookmarksModel::TopicIdRole).toLongLong();
    });
    connect(m_list, &QListView::clicked, this, &BookmarksView::tapped);
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);

    m_keepAlive = container.listen(bookmarksControllerProvider, [](const auto &) {});
    m_controller = container.read(bookmarksControllerProvider);
    m_subscription = m_controller->addListener([this](const AsyncValue<QList<Bookmark>> &state) {
        if (state.isLoading()) {
            m_body->setCurrentWidget(m_loading);
        } else if (state.hasError()) {
            m_message->setText(errorText(state.error()));
            m_body->setCurrentWidget(m_message);
        } else if (state.value().isEmpty()) {
            m_message->setText(QStringLiteral("No bookmarks"));
            m_body->setCurrentWidget(m_message);
        } else {
            m_model->show(state.value());
            m_body->setCurrentWidget(m_list);
        }
    });
}

bool BookmarksView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier && m_list->currentIndex().isValid()) {
            remove(m_list->currentIndex());
            return true;
        }
    }
    if (watched == m_list->viewport() && event->type() == QEvent::ContextMenu) {
        const auto *request = static_cast<QContextMenuEvent *>(event);
        const QPersistentModelIndex index = m_list->indexAt(request->pos());
        if (!index.isValid())
            return false;
        auto *menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("bookmarkMenu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        const bool removed = index.data(BookmarksModel::RemovedRole).toBool();
        const qint64 topicId = index.data(BookmarksModel::TopicIdRole).toLongLong();
        QAction *open = menu->addAction(openEntry(), this,
                                        [this, topicId] { m_container.read(workspaceProvider)->openTopic(topicId); });
        QAction *newTab = menu->addAction(openOnNewTabEntry(), this, [this, topicId] {
            m_container.read(workspaceProvider)->openTopic(topicId, true);
        });
        open->setEnabled(!removed); // a topic no longer there has nothing to open
        newTab->setEnabled(!removed);
        menu->addSeparator();
        menu->addAction(removeEntry(), this, [this, index] {
            if (index.isValid())
                remove(index);
        });
        menu->popup(request->globalPos());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void BookmarksView::remove(const QModelIndex &index)
{
    spawn(m_controller->removeBookmarkWithUndo(index.data(BookmarksModel::TopicIdRole).toLongLong()));
}

void BookmarksView::tapped(const QModelIndex &index)
{
    if (!index.data(BookmarksModel::RemovedRole).toBool())
        return; // the opener has it
    m_container.read(eventBusProvider)
        ->emit(NavigationEvent::snackBar(
            AppSnackbar::text(QStringLiteral("\"%1\" is no longer in the encyclopedia, so there is nothing to open. "
                                             "Press Delete to remove the bookmark.")
                                  .arg(index.data(BookmarksModel::TitleRole).toString()),
                              AppSnackbarType::error)));
}

QString BookmarksView::message() const
{
    return m_body->currentWidget() == m_message ? m_message->text() : QString();
}

} // namespace qly
