// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "notes_view.h"
#include "notes_export.h"
#include "notes_controller.h"
#include "app/shared/workspace/workspace.h"
#include "app/shared/views/app_exception_indicator.h"
#include "app/shared/views/app_loading_indicator.h"
#include "app/utils/event_bus.h"
#include "app/utils/exception.h"
#include "app/utils/navigation_event.h"
#include "app/shared/views/icon_button.h"
#include "app/shared/views/textfield.h"
#include "app/utils/theme.h"
#include "app/utils/zone.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>

namespace qly {

// ------------------------------------------------------------------ NoteRowsView

NoteRowsView::NoteRowsView(ProviderContainer container, NoteRowDelegate::Lines lines, const QFont &textFont,
                           QString emptyText, const QString &deleteTooltip, QWidget *parent)
    : QWidget(parent), m_container(std::move(container)), m_emptyText(std::move(emptyText)),
      m_body(new QStackedWidget(this)), m_loading(new AppLoadingIndicator(m_body)), m_list(new QListView(m_body)),
      m_model(new NoteRowsModel(m_list)), m_delegate(new NoteRowDelegate(lines, textFont, deleteTooltip, m_list))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body);
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setResizeMode(QListView::Adjust); // wrapped rows take their height from the width
    m_list->setMouseTracking(true);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_list->installEventFilter(this);
    m_body->addWidget(m_loading);
    m_body->addWidget(m_list);
    connect(m_delegate, &NoteRowDelegate::deleteRequested, this,
            [this](const QModelIndex &index) { deleteRow(index.data(NoteRowsModel::IdRole).toLongLong()); });
    connect(m_delegate, &NoteRowDelegate::tapped, this,
            [this](const QModelIndex &index) { tapRow(index.data(NoteRowsModel::IdRole).toLongLong()); });
}

bool NoteRowsView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QModelIndex current = m_list->currentIndex();
        if (current.isValid() && key->modifiers() == Qt::NoModifier) {
            const qint64 id = current.data(NoteRowsModel::IdRole).toLongLong();
            if (key->key() == Qt::Key_Delete) {
                deleteRow(id);
                return true;
            }
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                tapRow(id);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void NoteRowsView::showLoading()
{
    m_body->setCurrentWidget(m_loading);
}

void NoteRowsView::showError(std::exception_ptr error)
{
    showMessage(errorText(error));
}

void NoteRowsView::showMessage(const QString &message)
{
    if (m_message) {
        m_body->removeWidget(m_message);
        m_message->deleteLater();
    }
    m_message = new AppExceptionIndicator(message, QString(), m_body);
    m_body->addWidget(m_message);
    m_body->setCurrentWidget(m_message);
}

void NoteRowsView::showRows(QList<NoteRowData> rows)
{
    if (rows.isEmpty()) {
        m_model->show({});
        showMessage(m_emptyText);
        return;
    }
    m_model->show(std::move(rows));
    m_body->setCurrentWidget(m_list);
}

QStringList NoteRowsView::rowTexts() const
{
    QStringList texts;
    if (m_body->currentWidget() != m_list)
        return texts;
    for (int row = 0; row < m_model->rowCount(); ++row)
        texts << m_delegate->shownText(m_model->index(row));
    return texts;
}

QStringList NoteRowsView::secondLines() const
{
    QStringList lines;
    if (m_body->currentWidget() != m_list)
        return lines;
    for (const NoteRowData &row : m_model->rows())
        lines << row.secondLine;
    return lines;
}

QString NoteRowsView::message() const
{
    if (m_body->currentWidget() != m_message || !m_message)
        return {};
    return m_message->message().isEmpty() ? m_message->title() : m_message->message();
}

QRect NoteRowsView::deleteIconRect(int row) const
{
    return NoteRowDelegate::deleteIconRect(m_list->visualRect(m_model->index(row)));
}

// ------------------------------------------------------------------ NotesView

NotesView::NotesView(ProviderContainer container, QWidget *parent)
    : NoteRowsView(std::move(container), NoteRowDelegate::Lines::one, AppTheme::font(10),
                   QStringLiteral("No notes currently saved"), QStringLiteral("Delete the notes of this topic"), parent)
{
    setObjectName(QStringLiteral("notesView"));
    list()->viewport()->setCursor(Qt::PointingHandCursor);
    // Every note, out of the program, as Markdown or HTML.
    m_export = new QPushButton(QStringLiteral("Export notes..."), this);
    m_export->setFlat(true);
    m_export->setCursor(Qt::PointingHandCursor);
    m_export->setAccessibleDescription(
        QStringLiteral("Writes every note, grouped by topic, to a Markdown or HTML file"));
    static_cast<QBoxLayout *>(layout())->addWidget(m_export, 0, Qt::AlignLeft);
    connect(m_export, &QPushButton::clicked, this, [this] { exportNotes(m_container, window()); });
    m_subscription = m_container.listen(
        noteEntriesProvider,
        [this](const AsyncValue<QList<NoteEntry>> &value) {
            if (value.hasValue()) {
                m_removed.clear();
                for (const NoteEntry &entry : value.value())
                    if (entry.removed)
                        m_removed.insert(entry.topicId, entry.topicTitle);
            }
            showValue<NoteEntry>(value, [](const NoteEntry &entry) {
                return NoteRowData{entry.topicId, entry.text,
                                   entry.removed ? QStringLiteral("%1 \u2014 %2").arg(entry.topicTitle, removedMark())
                                                 : entry.topicTitle};
            });
        },
        true);
}

void NotesView::deleteRow(qint64 topicId)
{
    spawn(m_container.read(notesControllerProvider)->deleteTopicNotesWithUndo(topicId));
}

void NotesView::tapRow(qint64 topicId)
{
    if (const auto gone = m_removed.constFind(topicId); gone != m_removed.cend()) {
        m_container.read(eventBusProvider)
            ->emit(NavigationEvent::snackBar(AppSnackbar::text(
                QStringLiteral("\"%1\" is no longer in the encyclopedia, so there is nothing to open. "
                               "Its notes stay here and in the export until you delete them.")
                    .arg(*gone),
                AppSnackbarType::error)));
        return;
    }
    m_container.read(workspaceProvider)->openNoteTopic(topicId);
}

// ------------------------------------------------------------------ NotesSidebarHeader

NotesSidebarHeader::NotesSidebarHeader(ProviderContainer container, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("notesSidebarHeader"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 8, 12);
    auto *title = new QLabel(QStringLiteral("Notes"), this);
    title->setFont(AppTheme::largeTitle()); // as the other panels' titles
    row->addWidget(title, 1);
    QToolButton *close = iconButton(QStringLiteral("close"), QStringLiteral("Close"), 22, this);
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QToolButton::clicked, this,
            [container] { container.read(workspaceProvider)->toogleNotesSidebar(false); });
    row->addWidget(close);
}

// ------------------------------------------------------------------ NotesList

NotesList::NotesList(ProviderContainer container, qint64 topicId, QWidget *parent)
    : NoteRowsView(std::move(container), NoteRowDelegate::Lines::wrapped, AppTheme::font(10, QFont::Bold),
                   QStringLiteral("No notes"), QStringLiteral("Delete this note"), parent)
{
    setObjectName(QStringLiteral("notesList"));
    list()->viewport()->installEventFilter(this);
    m_subscription = m_container.listen(
        notesByTopicProvider(topicId),
        [this](const AsyncValue<QList<Note>> &value) {
            if (value.hasValue()) {
                m_texts.clear();
                for (const Note &note : value.value())
                    m_texts.insert(note.id(), note.text());
            }
            const QLocale english(QLocale::English, QLocale::UnitedStates);
            // A note is shown exactly as written, its date under it.
            showValue<Note>(value, [&english](const Note &note) {
                return NoteRowData{note.id(), note.text(),
                                   english.toString(note.created(), QStringLiteral("MMM, dd, yyyy"))};
            });
        },
        true);
}

void NotesList::deleteRow(qint64 noteId)
{
    spawn(m_container.read(notesControllerProvider)->deleteNoteWithUndo(noteId));
}

void NotesList::startEditing(int row)
{
    const QModelIndex index = list()->model()->index(row, 0);
    if (!index.isValid())
        return;
    if (m_editor)
        finishEditing(true);
    m_editing = index.data(NoteRowsModel::IdRole).toLongLong();
    m_editor = new QPlainTextEdit(list()->viewport());
    m_editor->setObjectName(QStringLiteral("noteEditor"));
    m_editor->setAccessibleName(QStringLiteral("Edit note"));
    m_editor->setToolTip(QStringLiteral("Ctrl+Return keeps the change, Escape leaves the note as it was"));
    m_editor->setPlainText(m_texts.value(m_editing));
    m_editor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3; "
                                           "border-radius: 6px; padding: 2px 4px; }")
                                .arg(AppTheme::scheme().surface.name(), AppTheme::scheme().onSurface.name(),
                                     AppTheme::scheme().primary.name()));
    const QRect rect = list()->visualRect(index);
    m_editor->setGeometry(rect.left() + 4, rect.top() + 2, rect.width() - 8,
                          std::max(rect.height() - 4, 4 * m_editor->fontMetrics().height()));
    m_editor->installEventFilter(this);
    m_editor->selectAll();
    m_editor->show();
    m_editor->setFocus(Qt::OtherFocusReason);
}

void NotesList::finishEditing(bool store)
{
    if (!m_editor)
        return;
    QPlainTextEdit *editor = std::exchange(m_editor, nullptr);
    const QString text = editor->toPlainText();
    const qint64 id = m_editing;
    editor->removeEventFilter(this);
    editor->hide();
    editor->deleteLater();
    list()->setFocus(Qt::OtherFocusReason);
    if (store && text.trimmed() != m_texts.value(id).trimmed())
        spawn(m_container.read(notesControllerProvider)->editNote(id, text));
}

bool NotesList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor) {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Escape) {
                finishEditing(false);
                return true;
            }
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                (key->modifiers() & Qt::ControlModifier)) {
                finishEditing(true);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Leaving the editor keeps what was written, as leaving a field does.
            QTimer::singleShot(0, this, [this] {
                if (m_editor && !m_editor->hasFocus())
                    finishEditing(true);
            });
        }
        return false;
    }
    if (watched == list()->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex index = list()->indexAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && index.isValid() &&
            !NoteRowDelegate::deleteIconRect(list()->visualRect(index)).contains(mouse->position().toPoint())) {
            startEditing(index.row());
            return true;
        }
    }
    if (watched == list()->viewport() && event->type() == QEvent::ContextMenu) {
        const auto *request = static_cast<QContextMenuEvent *>(event);
        const QModelIndex index = list()->indexAt(request->pos());
        if (!index.isValid())
            return false;
        const int row = index.row();
        const qint64 id = index.data(NoteRowsModel::IdRole).toLongLong();
        auto *menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("noteMenu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(editEntry(), this, [this, row] { startEditing(row); });
        menu->addAction(deleteEntry(), this, [this, id] { deleteRow(id); });
        menu->popup(request->globalPos());
        return true;
    }
    return NoteRowsView::eventFilter(watched, event);
}

// ------------------------------------------------------------------ NotesAddView

NotesAddView::NotesAddView(ProviderContainer container, qint64 topicId, QWidget *parent)
    : QWidget(parent), m_container(std::move(container)), m_state(topicId)
{
    setObjectName(QStringLiteral("notesAddView"));
    AppTextField::Options options;
    options.labelText = QStringLiteral("Write a note"); // a label that stays while typing
    options.minLines = 1;
    options.maxLines = 5;
    options.suffixIcon = QStringLiteral("send");
    options.suffixTooltip = QStringLiteral("Send (Ctrl+Return)");
    options.onSuffix = [this] { submit(); };
    options.onSubmitted = [this](const QString &) { submit(); };
    options.onChanged = [this](const QString &text) { m_state = m_state.copyWith(text); };
    m_field = new AppTextField(options, this);
    m_field->editor()->setAccessibleName(QStringLiteral("Write a note"));
    m_field->editor()->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3; "
                                                    "border-radius: 8px; padding: 4px 6px; }")
                                         .arg(AppTheme::scheme().surface.name(), AppTheme::scheme().onSurface.name(),
                                              AppTheme::scheme().outline.name()));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 8, 12);
    layout->addWidget(m_field);
}

void NotesAddView::setTopicId(qint64 topicId)
{
    m_state = NoteAddState(topicId, m_state.title());
}

void NotesAddView::submit()
{
    const NoteAddState sent = m_state;
    m_field->clear(); // at once, whatever becomes of the note
    m_state = m_state.copyWith(QString());
    QPointer<NotesAddView> self(this);
    spawn([](QPointer<NotesAddView> view, std::shared_ptr<NotesController> notes, NoteAddState note) -> QCoro::Task<> {
        try {
            co_await notes->addNote(note);
        } catch (...) {
            // The reader's words are not lost: they come back unless the field has new ones.
            if (view && view->m_field->text().isEmpty() && !note.title().trimmed().isEmpty())
                view->m_field->setText(note.title());
            // The controller has told the reader why; nothing more to report.
        }
    }(self, m_container.read(notesControllerProvider), sent));
}

} // namespace qly
