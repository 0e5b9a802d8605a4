#include "notes_view.h"
#include "notes_controller.h"
#include "app/shared/workspace/workspace.h"
#include "app/shared/views/async_value_builder.h"
#include "app/shared/views/icon_button.h"
#include "app/shared/views/textfield.h"
#include "app/utils/theme.h"
#include "app/utils/zone.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>

namespace qly {

namespace {

// One line of text, cut with an ellipsis where the row ends (line breaks read as spaces).
class ElidedLabel final : public QWidget {
public:
    ElidedLabel(const QString &text, QWidget *parent) : QWidget(parent)
    {
        // A very long note is cut long before it could fill a row.
        m_text = text.left(1000).simplified();
        setObjectName(QStringLiteral("rowText"));
        setAccessibleName(m_text);
        setToolTip(text.left(300));
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setMinimumHeight(fontMetrics().height());
    }
    const QString &text() const { return m_text; }
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(m_text.left(60)), fontMetrics().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(m_text, Qt::ElideRight, width()));
    }

private:
    QString m_text;
};

// A list row: its content, a trailing delete icon, and a tap on the rest of the row.
class NoteRow final : public QFrame {
public:
    NoteRow(QWidget *content, const QString &deleteTooltip, std::function<void()> onDelete, std::function<void()> onTap,
            const QColor &hover, QWidget *parent)
        : QFrame(parent), m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("noteRow"));
        setAttribute(Qt::WA_Hover);
        setStyleSheet(QStringLiteral("#noteRow { border-bottom: 1px solid %1; } #noteRow:hover { background: %2; }")
                          .arg(AppTheme::tintAlpha(palette().color(QPalette::WindowText), 0.12).name(QColor::HexArgb),
                               hover.name(QColor::HexArgb)));
        if (m_onTap)
            setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 10, 6, 10);
        row->setSpacing(8);
        row->addWidget(content, 1);
        m_delete = iconButton(QStringLiteral("delete_outline"), deleteTooltip, 20, this);
        m_delete->setCursor(Qt::PointingHandCursor);
        connect(m_delete, &QToolButton::clicked, this, [action = std::move(onDelete)] { action(); });
        row->addWidget(m_delete, 0, Qt::AlignVCenter);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_onTap;
    QToolButton *m_delete;
};

// The small second line of a row (a note's topic or date), in the theme's quieter text colour.
void asSecondLine(QWidget *line)
{
    line->setFont(AppTheme::font(8));
    QPalette dim = line->palette();
    dim.setColor(QPalette::WindowText, AppTheme::lightScheme().onSurfaceVariant);
    line->setPalette(dim);
}

// Rows stacked at the top of a scrolling area.
QScrollArea *scrollingColumn(QWidget *column)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->setWidget(column);
    return scroll;
}

QStringList textsOf(const QWidget *builder)
{
    QStringList texts;
    if (!builder)
        return texts;
    for (const QWidget *row : builder->findChildren<QWidget *>(QStringLiteral("noteRow"))) {
        const QWidget *text = row->findChild<QWidget *>(QStringLiteral("rowText"));
        if (const auto *label = qobject_cast<const QLabel *>(text))
            texts << label->text();
        else if (text)
            texts << text->accessibleName(); // a one-line row
    }
    return texts;
}

QString messageOf(const QWidget *content)
{
    if (const auto *indicator = qobject_cast<const AppExceptionIndicator *>(content))
        return indicator->message().isEmpty() ? indicator->title() : indicator->message();
    return {};
}

} // namespace

// ------------------------------------------------------------------ NoteRowsView

NoteRowsView::NoteRowsView(ProviderContainer container, QWidget *parent) : QWidget(parent), m_container(std::move(container))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void NoteRowsView::setBuilder(AsyncValueBuilderBase *builder)
{
    m_builder = builder;
    layout()->addWidget(builder);
}

QStringList NoteRowsView::rowTexts() const
{
    return textsOf(m_builder ? m_builder->content() : nullptr);
}

QString NoteRowsView::message() const
{
    return messageOf(m_builder ? m_builder->content() : nullptr);
}

// ------------------------------------------------------------------ NotesView

NotesView::NotesView(ProviderContainer container, QWidget *parent) : NoteRowsView(std::move(container), parent)
{
    setObjectName(QStringLiteral("notesView"));
    AsyncValueBuilder<QList<NoteEntry>>::Options options;
    options.emptyText = QStringLiteral("No notes currently saved");
    auto *builder = new AsyncValueBuilder<QList<NoteEntry>>([this](const QList<NoteEntry> &entries) { return rows(entries); },
                                                            options, this);
    setBuilder(builder);
    m_subscription = m_container.listen(
        noteEntriesProvider, [builder](const AsyncValue<QList<NoteEntry>> &value) { builder->setValue(value); }, true);
}

QWidget *NotesView::rows(const QList<NoteEntry> &entries)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const ProviderContainer container = m_container;
    for (const NoteEntry &entry : entries) {
        const qint64 id = entry.topicId;
        // The note, and under it the topic it belongs to.
        auto *content = new QWidget(column);
        auto *lines = new QVBoxLayout(content);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        lines->addWidget(new ElidedLabel(entry.text, content));
        auto *topic = new ElidedLabel(entry.topicTitle, content);
        topic->setObjectName(QStringLiteral("rowTopic"));
        asSecondLine(topic);
        lines->addWidget(topic);
        layout->addWidget(new NoteRow(
            content, QStringLiteral("Delete the notes of this topic"),
            [container, id] { spawn(container.read(notesControllerProvider)->deleteNoteByTopic(id)); },
            [container, id] { container.read(workspaceProvider)->openNoteTopic(id); },
            AppTheme::tintAlpha(AppTheme::lightScheme().onSurface, 0.05), column));
    }
    layout->addStretch(1);
    return scrollingColumn(column);
}

// ------------------------------------------------------------------ NotesSidebarHeader

NotesSidebarHeader::NotesSidebarHeader(ProviderContainer container, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("notesSidebarHeader"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 8, 12);
    auto *title = new QLabel(QStringLiteral("Notes"), this);
    title->setFont(AppTheme::font(16, QFont::Medium));
    row->addWidget(title, 1);
    QToolButton *close = iconButton(QStringLiteral("close"), QStringLiteral("Close"), 22, this);
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QToolButton::clicked, this,
            [container] { container.read(workspaceProvider)->toogleNotesSidebar(false); });
    row->addWidget(close);
}

// ------------------------------------------------------------------ NotesList

NotesList::NotesList(ProviderContainer container, qint64 topicId, QWidget *parent) : NoteRowsView(std::move(container), parent)
{
    setObjectName(QStringLiteral("notesList"));
    AsyncValueBuilder<QList<Note>>::Options options;
    options.emptyText = QStringLiteral("No notes");
    auto *builder = new AsyncValueBuilder<QList<Note>>([this](const QList<Note> &notes) { return rows(notes); }, options, this);
    setBuilder(builder);
    m_subscription = m_container.listen(
        notesByTopicProvider(topicId), [builder](const AsyncValue<QList<Note>> &value) { builder->setValue(value); }, true);
}

QWidget *NotesList::rows(const QList<Note> &notes)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const ProviderContainer container = m_container;
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (const Note &note : notes) {
        auto *content = new QWidget(column);
        auto *lines = new QVBoxLayout(content);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(4);
        auto *text = new QLabel(note.text(), content);
        text->setObjectName(QStringLiteral("rowText"));
        text->setTextFormat(Qt::PlainText); // a note is shown exactly as written
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setFont(AppTheme::font(10, QFont::Bold));
        auto *date = new QLabel(english.toString(note.created(), QStringLiteral("MMM, dd, yyyy")), content);
        date->setObjectName(QStringLiteral("rowDate"));
        asSecondLine(date);
        lines->addWidget(text);
        lines->addWidget(date);
        const qint64 id = note.id();
        layout->addWidget(new NoteRow(
            content, QStringLiteral("Delete this note"),
            [container, id] { spawn(container.read(notesControllerProvider)->deleteNote(id)); }, {},
            AppTheme::tintAlpha(AppTheme::lightScheme().onSurface, 0.05), column));
    }
    layout->addStretch(1);
    return scrollingColumn(column);
}

// ------------------------------------------------------------------ NotesAddView

NotesAddView::NotesAddView(ProviderContainer container, qint64 topicId, QWidget *parent)
    : QWidget(parent), m_container(std::move(container)), m_state(topicId)
{
    setObjectName(QStringLiteral("notesAddView"));
    AppTextField::Options options;
    options.hintText = QStringLiteral("Write a note");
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
                                         .arg(AppTheme::lightScheme().surface.name(), AppTheme::lightScheme().onSurface.name(),
                                              AppTheme::lightScheme().outline.name()));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 8, 12);
    layout->addWidget(m_field);
}

void NotesAddView::setTopicId(qint64 topicId)
{
    m_state = m_state.copyWith({}, topicId);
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
