// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "search_list.h"
#include "search_list_controller.h"
#include "quick_matches.h"
#include "app/shared/workspace/topic_opener.h"
#include "app/shared/workspace/workspace.h"
#include "app/shared/views/circular_progress_indicator.h"
#include "app/shared/views/textfield.h"
#include "app/utils/constants.h"
#include "app/utils/event_bus.h"
#include "app/utils/theme.h"
#include "app/utils/zone.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace qly {

QString shownLetter(const QString &letter)
{
    return letter == QLatin1String("#") ? QStringLiteral("[0-9]") : letter;
}

// ------------------------------------------------------------------ SearchResultsModel

void SearchResultsModel::show(const SearchListState &state, bool grouped, bool seeMore)
{
    beginResetModel();
    m_rows.clear();
    m_suggestions.clear();
    m_snippets = state.details().snippets;
    const QList<GroupByFirstLetterRawTopic> &groups = state.topics();
    const SearchDetails &details = state.details();
    m_withSnippets = !grouped && details.phraseResults >= 0;
    if (state.kind() == SearchListState::Kind::searched) {
        if (!grouped) {
            // Other spellings first, then the results in their runs: the query's own, all its
            // words, most of them.
            if (groups.isEmpty() && !details.suggestions.isEmpty())
                m_rows.append({RowKind::section, QStringLiteral("No results found"), 0, -1});
            for (const QString &suggestion : details.suggestions) {
                m_suggestions.insert(int(m_rows.size()), suggestion);
                m_rows.append({RowKind::suggestion, QStringLiteral("Did you mean %1?").arg(suggestion), 0, -1});
            }
            const qsizetype allFrom = details.phraseResults;
            const qsizetype mostFrom = details.phraseResults + details.allWordsResults;
            qsizetype at = 0;
            for (const auto &group : groups) {
                for (const RawTopic &topic : group.topics) {
                    if (allFrom >= 0 && at == allFrom && details.allWordsResults > 0)
                        m_rows.append({RowKind::section, QStringLiteral("All the words"), 0, -1});
                    if (allFrom >= 0 && at == mostFrom)
                        m_rows.append({RowKind::section, QStringLiteral("Most of the words"), 0, -1});
                    m_rows.append({RowKind::topic, topic.title(), topic.id()});
                    ++at;
                }
            }
        } else if (!state.selectedForViewAll() && groups.size() != 1) {
            for (int g = 0; g < groups.size(); ++g) {
                const auto &group = groups.at(g);
                m_rows.append({RowKind::heading, shownLetter(group.letter), 0, g});
                for (qsizetype i = 0; i < std::min<qsizetype>(sectionRows, group.topics.size()); ++i)
                    m_rows.append({RowKind::topic, group.topics.at(i).title(), group.topics.at(i).id(), g});
                if (seeMore && group.topics.size() > sectionRows)
                    m_rows.append({RowKind::seeMore, QStringLiteral("See more"), 0, g});
            }
        } else {
            const GroupByFirstLetterRawTopic &all = state.selectedForViewAll() ? *state.selectedForViewAll()
                                                                               : groups.first();
            m_rows.reserve(all.topics.size());
            for (const RawTopic &topic : all.topics)
                m_rows.append({RowKind::viewAll, topic.title(), topic.id()});
        }
    }
    endResetModel();
}

void SearchResultsModel::showTopics(const QList<RawTopic> &topics)
{
    beginResetModel();
    m_rows.clear();
    m_suggestions.clear();
    m_snippets.clear();
    m_withSnippets = false;
    m_rows.reserve(topics.size());
    for (const RawTopic &topic : topics)
        m_rows.append({RowKind::topic, topic.title(), topic.id()});
    endResetModel();
}

void SearchResultsModel::addSnippets(const QHash<qint64, SearchSnippet> &snippets)
{
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row &row = m_rows.at(i);
        if (row.kind != RowKind::topic || m_snippets.contains(row.topicId))
            continue;
        if (const auto found = snippets.constFind(row.topicId); found != snippets.constEnd()) {
            m_snippets.insert(row.topicId, *found);
            Q_EMIT dataChanged(index(i), index(i), {SnippetRole, MarksRole});
        }
    }
}

void SearchResultsModel::setOpened(std::function<bool(qint64)> opened)
{
    m_opened = std::move(opened);
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(static_cast<int>(m_rows.size()) - 1), {SelectedRole});
}

int SearchResultsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant SearchResultsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return row.text;
    case KindRole:
        return static_cast<int>(row.kind);
    case TopicIdRole:
        return row.kind == RowKind::topic || row.kind == RowKind::viewAll ? QVariant(row.topicId) : QVariant();
    case GroupRole:
        return row.group;
    case SelectedRole:
        return row.kind == RowKind::topic && m_opened && m_opened(row.topicId);
    case SnippetRole:
        return row.kind == RowKind::topic ? m_snippets.value(row.topicId).text : QString();
    case MarksRole: {
        QVariantList marks;
        if (row.kind == RowKind::topic)
            for (const auto &[start, length] : m_snippets.value(row.topicId).marks)
                marks << QPoint(start, length);
        return marks;
    }
    case SuggestionRole:
        return m_suggestions.value(index.row());
    default:
        return {};
    }
}

// ------------------------------------------------------------------ SearchResultsDelegate

QSize SearchResultsDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto kind = static_cast<SearchResultsModel::RowKind>(index.data(SearchResultsModel::KindRole).toInt());
    const auto *model = qobject_cast<const SearchResultsModel *>(index.model());
    if (kind == SearchResultsModel::RowKind::topic && model && model->withSnippets())
        return {option.rect.width(), 54}; // the title and a line of text, whether or not it came yet
    if (kind == SearchResultsModel::RowKind::section)
        return {option.rect.width(), 30};
    return {option.rect.width(), kind == SearchResultsModel::RowKind::heading ? 34 : 36};
}

namespace {

// One line of text with its marked pieces in bold and the scheme's primary colour, cut with an
// ellipsis where the width ends.
void drawMarkedLine(QPainter *painter, const QRect &box, const QFont &font, QString text, QVariantList marks,
                    const QColor &plain, const QColor &marked)
{
    QFont bold = font;
    bold.setWeight(QFont::Bold);
    // A first mark beyond the width: the line starts a few words before it instead.
    if (!marks.isEmpty()) {
        const QPoint first = marks.first().toPoint();
        const int end = first.x() + first.y();
        if (end <= text.size() && QFontMetrics(bold).horizontalAdvance(text.left(end)) > box.width()) {
            int from = std::max(0, first.x() - 12);
            while (from > 0 && !text.at(from - 1).isSpace())
                --from;
            if (first.x() - from > 24)
                from = first.x() - 12;
            const QString lead = QStringLiteral("\u2026");
            text = lead + text.mid(from);
            QVariantList moved;
            for (const QVariant &mark : marks) {
                const QPoint m = mark.toPoint();
                if (m.x() >= from)
                    moved << QPoint(m.x() - from + int(lead.size()), m.y());
            }
            marks = moved;
        }
    }
    QList<std::pair<QString, bool>> pieces;
    int at = 0;
    for (const QVariant &mark : marks) {
        const QPoint m = mark.toPoint();
        if (m.x() < at || m.x() + m.y() > text.size())
            continue;
        if (m.x() > at)
            pieces.append({text.mid(at, m.x() - at), false});
        pieces.append({text.mid(m.x(), m.y()), true});
        at = m.x() + m.y();
    }
    if (at < text.size())
        pieces.append({text.mid(at), false});
    int x = box.left();
    for (const auto &[piece, isMarked] : pieces) {
        const QFontMetrics metrics(isMarked ? bold : font);
        const int room = box.right() - x;
        if (room <= 0)
            break;
        const QString shown = metrics.horizontalAdvance(piece) > room ? metrics.elidedText(piece, Qt::ElideRight, room)
                                                                      : piece;
        painter->setFont(isMarked ? bold : font);
        painter->setPen(isMarked ? marked : plain);
        painter->drawText(QRect(x, box.top(), room, box.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
        x += metrics.horizontalAdvance(shown);
        if (shown != piece)
            break;
    }
}

} // namespace

void SearchResultsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const ColorScheme &scheme = AppTheme::scheme();
    const auto kind = static_cast<SearchResultsModel::RowKind>(index.data(SearchResultsModel::KindRole).toInt());
    const QRect row = option.rect;
    QFont font = option.font;
    painter->save();
    if (kind == SearchResultsModel::RowKind::heading) {
        font.setWeight(QFont::Bold);
        font.setPixelSize(15);
        painter->setFont(font);
        painter->setPen(scheme.primary);
        painter->drawText(row.adjusted(16, 6, -16, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
        painter->restore();
        return;
    }
    if (kind == SearchResultsModel::RowKind::section) {
        font.setWeight(QFont::DemiBold);
        font.setPixelSize(12);
        painter->setFont(font);
        painter->setPen(scheme.onSurfaceVariant);
        painter->drawText(row.adjusted(16, 8, -16, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
        painter->restore();
        return;
    }
    if (kind == SearchResultsModel::RowKind::suggestion) {
        if (option.state & QStyle::State_MouseOver)
            painter->fillRect(row, AppTheme::tintAlpha(scheme.onSurface, 0.05));
        const QString suggestion = index.data(SearchResultsModel::SuggestionRole).toString();
        const QString text = index.data().toString();
        const int at = int(text.indexOf(suggestion));
        drawMarkedLine(painter, row.adjusted(16, 0, -12, 0), font, text, {QPoint(at, int(suggestion.size()))},
                       scheme.onSurface, scheme.primary);
        painter->restore();
        return;
    }
    const bool selected = index.data(SearchResultsModel::SelectedRole).toBool();
    if (selected)
        painter->fillRect(row, tintColor(scheme.surface, 0.25, scheme.primary));
    else if (option.state & QStyle::State_MouseOver)
        painter->fillRect(row, AppTheme::tintAlpha(scheme.onSurface, 0.05));
    if (option.state & QStyle::State_HasFocus) { // the keyboard's row
        painter->setPen(QPen(scheme.primary, 2));
        painter->drawRect(QRectF(row).adjusted(1, 1, -1, -1));
    }
    if (kind == SearchResultsModel::RowKind::seeMore)
        font.setWeight(QFont::Bold);
    painter->setFont(font);
    painter->setPen(selected ? scheme.primary : scheme.onSurface);
    const auto *model = qobject_cast<const SearchResultsModel *>(index.model());
    const bool withSnippet = kind == SearchResultsModel::RowKind::topic && model && model->withSnippets();
    const QRect text = withSnippet ? row.adjusted(16, 6, -12, -row.height() / 2 + 2) : row.adjusted(16, 0, -12, 0);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    if (withSnippet) {
        QFont small = option.font;
        small.setPixelSize(std::max(10, (option.font.pixelSize() > 0 ? option.font.pixelSize() : 14) - 2));
        drawMarkedLine(painter, row.adjusted(16, row.height() / 2 - 2, -12, -6), small,
                       index.data(SearchResultsModel::SnippetRole).toString(),
                       index.data(SearchResultsModel::MarksRole).toList(), scheme.onSurfaceVariant, scheme.primary);
    }
    painter->restore();
}

// ------------------------------------------------------------------ SearchList

SearchList::SearchList(ProviderContainer container, std::shared_ptr<SearchListController> controller, QWidget *parent)
    : QWidget(parent), m_controller(std::move(controller)), m_workspace(container.read(workspaceProvider))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    AppTextField::Options options;
    options.labelText = QStringLiteral("Search");
    options.showClear = true;
    std::weak_ptr<SearchListController> weak = m_controller;
    options.onChanged = [this, weak](const QString &text) {
        if (m_syncing)
            return;
        if (auto c = weak.lock())
            c->queryChanged(text);
    };
    options.onClear = [weak] {
        if (auto c = weak.lock())
            c->clear();
    };
    m_field = new AppTextField(options, this);
    auto *fieldBox = new QWidget(this);
    auto *fieldLayout = new QVBoxLayout(fieldBox);
    fieldLayout->setContentsMargins(12, 8, 12, 4);
    fieldLayout->addWidget(m_field);
    layout->addWidget(fieldBox);

    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(2);
    layout->addWidget(m_progress);

    m_body = new QStackedWidget(this);
    m_message = new QLabel(m_body);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setMargin(16);
    m_busy = new QWidget(m_body);
    auto *busyLayout = new QVBoxLayout(m_busy);
    busyLayout->addWidget(new CircularProgressIndicator(36, 4, m_busy), 0, Qt::AlignCenter);

    m_results = new QWidget(m_body);
    auto *row = new QHBoxLayout(m_results);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_list = new QListView(m_results);
    m_list->setObjectName(QStringLiteral("searchResults"));
    m_model = new SearchResultsModel(m_list);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new SearchResultsDelegate(m_list));
    m_list->setUniformItemSizes(false);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setMouseTracking(true);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    row->addWidget(m_list, 1);
    m_letterBar = new QWidget(m_results);
    m_letterBar->setObjectName(QStringLiteral("letterBar"));
    m_letterLayout = new QVBoxLayout(m_letterBar);
    m_letterLayout->setContentsMargins(0, 0, 2, 0);
    m_letterLayout->setSpacing(0);
    m_letterBar->hide();
    row->addWidget(m_letterBar);
    m_body->addWidget(m_message);
    m_body->addWidget(m_busy);
    m_body->addWidget(m_results);
    layout->addWidget(m_body, 1);

    // Topic rows open where the workspace decides, or on a new tab; "See more" and the rows of a
    // letter shown in full answer a plain click.
    new TopicOpener(m_list, container, [](const QModelIndex &index) -> std::optional<qint64> {
        const int kind = index.data(SearchResultsModel::KindRole).toInt();
        if (kind != int(SearchResultsModel::RowKind::topic) && kind != int(SearchResultsModel::RowKind::viewAll))
            return std::nullopt;
        return index.data(SearchResultsModel::TopicIdRole).toLongLong();
    });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        const auto kind = static_cast<SearchResultsModel::RowKind>(index.data(SearchResultsModel::KindRole).toInt());
        if (kind == SearchResultsModel::RowKind::seeMore) {
            const int group = index.data(SearchResultsModel::GroupRole).toInt();
            const auto &groups = m_controller->state().topics();
            if (group >= 0 && group < groups.size()) {
                m_controller->selectGroupForViewAll(groups.at(group));
                scrollToTop();
            }
        } else if (kind == SearchResultsModel::RowKind::suggestion) {
            m_controller->runQuery(index.data(SearchResultsModel::SuggestionRole).toString());
        }
    });
    // Rows that come into view without their line of text ask for it.
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fetchSnippets(); });

    // Rows of topics shown in a tab are marked, and follow the tabs.
    m_workspaceSubscription = m_workspace->watchWorkspace([this](const WorkspaceState &state) {
        if (state.shownTopics == m_shownTopics && m_model->hasOpened())
            return;
        m_shownTopics = state.shownTopics;
        m_model->setOpened([shown = m_shownTopics](qint64 id) { return shown.contains(id); });
    });
    // A side-menu selection takes the index back from one letter to its sections, after this frame.
    // Choosing the panel again (its entry, Ctrl+K, "/", a search started elsewhere) selects the
    // field's text, so that what is typed next replaces the query.
    m_railSubscription = container.read(eventBusProvider)->on<NavigationRailTappedEvent>([this, weak](const auto &) {
        QTimer::singleShot(0, this, [this, weak] {
            if (auto c = weak.lock())
                c->selectGroupForViewAll(std::nullopt);
            if (auto *line = qobject_cast<QLineEdit *>(m_field->editor()))
                line->selectAll();
        });
    });
    // The quick matches arrive (first read, or read again after an update) while a search waits.
    if (const auto &quick = m_controller->quickMatches()) {
        quick->prepare();
        m_quickSubscription = quick->watch([this, weak] {
            if (auto c = weak.lock(); c && c->state().kind() == SearchListState::Kind::searching)
                showState(c->state());
        });
    }
    m_stateSubscription = m_controller->addListener([this](const SearchListState &state) { showState(state); });

    // Choosing the panel puts the cursor in its field.
    setFocusProxy(m_field->editor());
    m_field->editor()->installEventFilter(this);
    m_list->installEventFilter(this);
    m_list->setFocusPolicy(Qt::StrongFocus);
}

void SearchList::activate(const QModelIndex &index, bool newTab)
{
    const auto kind = static_cast<SearchResultsModel::RowKind>(index.data(SearchResultsModel::KindRole).toInt());
    const qint64 topic = index.data(SearchResultsModel::TopicIdRole).toLongLong();
    if (kind == SearchResultsModel::RowKind::topic || kind == SearchResultsModel::RowKind::viewAll) {
        m_workspace->openTopic(topic, newTab);
    } else if (kind == SearchResultsModel::RowKind::seeMore) {
        const int group = index.data(SearchResultsModel::GroupRole).toInt();
        const auto &groups = m_controller->state().topics();
        if (group >= 0 && group < groups.size())
            m_controller->selectGroupForViewAll(groups.at(group));
    } else if (kind == SearchResultsModel::RowKind::suggestion) {
        m_controller->runQuery(index.data(SearchResultsModel::SuggestionRole).toString());
    }
}

void SearchList::fetchSnippets()
{
    if (!m_model->withSnippets() || m_body->currentWidget() != m_results)
        return;
    const QModelIndex first = m_list->indexAt(QPoint(1, 1));
    if (!first.isValid())
        return;
    QList<qint64> wanted;
    for (int row = first.row(); row < m_model->rowCount(); ++row) {
        const QModelIndex index = m_model->index(row);
        if (m_list->visualRect(index).top() > m_list->viewport()->height())
            break;
        const qint64 topic = index.data(SearchResultsModel::TopicIdRole).toLongLong();
        if (index.data(SearchResultsModel::KindRole).toInt() == int(SearchResultsModel::RowKind::topic) &&
            index.data(SearchResultsModel::SnippetRole).toString().isEmpty() && !m_snippetsAsked.contains(topic)) {
            m_snippetsAsked.insert(topic);
            wanted << topic;
        }
    }
    if (wanted.isEmpty())
        return;
    QPointer<SearchList> alive(this);
    const auto state = m_controller->state();
    spawn([](QPointer<SearchList> list, std::shared_ptr<SearchListController> controller, QList<qint64> ids,
             SearchListState asked) -> QCoro::Task<> {
        QHash<qint64, SearchSnippet> lines;
        try {
            lines = co_await controller->snippets(std::move(ids));
        } catch (...) {
            co_return; // the rows stay without their lines
        }
        if (list && controller->state() == asked)
            list->m_model->addSnippets(lines);
    }(alive, m_controller, wanted, state));
}

bool SearchList::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (watched == m_field->editor()) {
        if (key->key() == Qt::Key_Escape && !key->modifiers()) {
            // The first Escape selects the query; the second clears it.
            if (std::exchange(m_escapePressed, !m_escapePressed) && !m_field->text().isEmpty()) {
                m_field->clear();
                m_controller->clear();
            } else if (auto *line = qobject_cast<QLineEdit *>(m_field->editor())) {
                line->selectAll();
            }
            return true;
        }
        m_escapePressed = false;
        if (key->key() != Qt::Key_Down || m_body->currentWidget() != m_results || m_model->rowCount() == 0)
            return false;
        // The first row that opens something (a letter's heading opens nothing).
        int row = 0;
        while (row < m_model->rowCount() && (m_model->index(row).data(SearchResultsModel::KindRole).toInt() ==
                                                 int(SearchResultsModel::RowKind::heading) ||
                                             m_model->index(row).data(SearchResultsModel::KindRole).toInt() ==
                                                 int(SearchResultsModel::RowKind::section)))
            ++row;
        m_list->setFocus(Qt::TabFocusReason);
        m_list->setCurrentIndex(m_model->index(std::min(row, m_model->rowCount() - 1)));
        return true;
    }
    if (watched == m_list) {
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (m_list->currentIndex().isValid())
                activate(m_list->currentIndex(), key->modifiers().testFlag(Qt::ControlModifier));
            return true;
        case Qt::Key_Escape:
            m_field->editor()->setFocus(Qt::TabFocusReason);
            m_escapePressed = true; // back in the field, the next Escape clears
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SearchList::showState(const SearchListState &state)
{
    using Kind = SearchListState::Kind;
    const std::optional<QString> query = state.query();
    if ((state.kind() == Kind::searching || state.kind() == Kind::searched) && query &&
        m_field->text().trimmed() != query->trimmed()) {
        m_syncing = true; // a search started elsewhere shows its term
        m_field->setText(*query);
        m_syncing = false;
    }
    m_progress->setVisible(state.kind() == Kind::searching);
    m_provisional = false;
    switch (state.kind()) {
    case Kind::initial:
        m_message->setText(QStringLiteral("Search something"));
        m_body->setCurrentWidget(m_message);
        break;
    case Kind::searching: {
        // What the titles and the index already give, under the running bar, until the
        // search answers; the busy ring only while they give nothing.
        const QList<RawTopic> quick = m_controller->provisional();
        if (quick.isEmpty()) {
            m_body->setCurrentWidget(m_busy);
        } else {
            if (m_controller->grouped()) // in the index's sections
                m_model->show(SearchListState::searched(*query, groupByFirstLetter(quick)), true, false);
            else
                m_model->showTopics(quick);
            m_provisional = true;
            m_body->setCurrentWidget(m_results);
        }
        break;
    }
    case Kind::error:
        m_message->setText(state.exception()->message());
        m_body->setCurrentWidget(m_message);
        break;
    case Kind::searched:
        if (state.topics().isEmpty() && state.details().suggestions.isEmpty()) {
            m_message->setText(QStringLiteral("No results found"));
            m_body->setCurrentWidget(m_message);
        } else {
            m_model->show(state, m_controller->grouped());
            m_snippetsAsked.clear();
            m_body->setCurrentWidget(m_results);
            QTimer::singleShot(0, this, [this] { fetchSnippets(); });
        }
        break;
    }
    rebuildLetterBar(state);
    startAtTop(state);
}

void SearchList::startAtTop(const SearchListState &state)
{
    // Only a letter chosen in full keeps the same query and kind: "See more" and the letter bar
    // bring the list to its top themselves, with a short scroll.
    const bool fresh = state.query() != m_shownQuery || state.kind() != m_shownKind;
    m_shownQuery = state.query();
    m_shownKind = state.kind();
    if (!fresh)
        return;
    m_list->verticalScrollBar()->setValue(0);
    // The keyboard's row, when the reader is in the list, moves to the first row too.
    int row = 0;
    while (m_list->hasFocus() && row < m_model->rowCount() &&
           m_model->index(row).data(SearchResultsModel::KindRole).toInt() == int(SearchResultsModel::RowKind::heading))
        ++row;
    m_list->setCurrentIndex(m_list->hasFocus() && row < m_model->rowCount() ? m_model->index(row) : QModelIndex());
}

void SearchList::rebuildLetterBar(const SearchListState &state)
{
    const bool shown = m_controller->grouped() && state.kind() == SearchListState::Kind::searched &&
                       state.selectedForViewAll().has_value();
    while (QLayoutItem *item = m_letterLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_letterBar->setVisible(shown);
    if (!shown)
        return;
    auto entry = [this](const QString &text, std::optional<GroupByFirstLetterRawTopic> group, bool current) {
        auto *button = new QPushButton(text, m_letterBar);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        button->setMinimumHeight(12);
        QFont font = button->font();
        font.setPixelSize(12);
        font.setWeight(current ? QFont::Bold : QFont::Normal);
        button->setFont(font);
        button->setStyleSheet(
            QStringLiteral("QPushButton { border: none; padding: 0 6px; color: %1; }")
                .arg((current ? AppTheme::scheme().primary : AppTheme::scheme().onSurfaceVariant).name()));
        std::weak_ptr<SearchListController> weak = m_controller;
        connect(button, &QPushButton::clicked, this, [this, weak, group] {
            if (auto c = weak.lock()) {
                c->selectGroupForViewAll(group);
                scrollToTop();
            }
        });
        m_letterLayout->addWidget(button, 1);
    };
    entry(QStringLiteral("All"), std::nullopt, false);
    for (const auto &group : state.topics())
        entry(shownLetter(group.letter), group, group == *state.selectedForViewAll());
}

void SearchList::scrollToTop()
{
    QScrollBar *bar = m_list->verticalScrollBar();
    if (bar->value() == 0)
        return;
    auto *animation = new QVariantAnimation(this);
    animation->setDuration(500);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    animation->setStartValue(bar->value());
    animation->setEndValue(0);
    connect(animation, &QVariantAnimation::valueChanged, bar, [bar](const QVariant &v) { bar->setValue(v.toInt()); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

QString SearchList::message() const
{
    return m_body->currentWidget() == m_message ? m_message->text() : QString();
}

bool SearchList::isBusy() const
{
    return m_body->currentWidget() == m_busy;
}

} // namespace qly
