#include "bookmarks_view.h"
#include "bookmarks_controller.h"
#include "app/shared/workspace/topic_opener.h"
#include "app/shared/views/app_loading_indicator.h"
#include "app/utils/exception.h"
#include "app/utils/theme.h"

#include <QLabel>
#include <QListView>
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
    case Qt::ToolTipRole:
        return bookmark.title();
    case TopicIdRole:
        return bookmark.dataId();
    default:
        return {};
    }
}

BookmarksView::BookmarksView(ProviderContainer container, QWidget *parent)
    : QWidget(parent), m_body(new QStackedWidget(this)), m_loading(new AppLoadingIndicator(m_body)),
      m_message(new QLabel(m_body)), m_list(new QListView(m_body)), m_model(new BookmarksModel(m_list))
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
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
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
        return index.data(BookmarksModel::TopicIdRole).toLongLong();
    });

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

QString BookmarksView::message() const
{
    return m_body->currentWidget() == m_message ? m_message->text() : QString();
}

} // namespace qly
