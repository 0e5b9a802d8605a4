// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "find_bar.h"
#include "app/shared/views/icon_button.h"
#include "app/utils/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

namespace qly {

namespace {

// Find marks: amber, unlike the reader's yellow highlights and the search's green marks.
const QColor matchColour(0xFF, 0xD5, 0x99);
const QColor currentColour(0xFF, 0x96, 0x32);

} // namespace

FindBar::FindBar(QTextEdit *page, QWidget *parent)
    : QFrame(parent), m_page(page), m_field(new QLineEdit(this)), m_count(new QLabel(this)),
      m_previous(iconButton(QStringLiteral("keyboard_arrow_up"), tr("Previous match (Shift+F3)"), 20, this)),
      m_next(iconButton(QStringLiteral("keyboard_arrow_down"), tr("Next match (F3)"), 20, this)),
      m_close(iconButton(QStringLiteral("close"), tr("Close find (Esc)"), 20, this))
{
    setObjectName(QStringLiteral("findBar"));
    setAccessibleName(tr("Find in page"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    const ColorScheme &scheme = AppTheme::scheme();
    setStyleSheet(QStringLiteral("#findBar { background: %1; border: 1px solid %2; border-radius: 8px; }")
                      .arg(scheme.surface.name(), scheme.outlineVariant.name()));
    m_field->setPlaceholderText(tr("Find in page"));
    m_field->setAccessibleName(tr("Find in page"));
    m_field->setClearButtonEnabled(true);
    m_field->setMinimumWidth(200);
    m_count->setMinimumWidth(70);
    m_count->setAccessibleName(tr("Matches"));
    m_previous->setAccessibleDescription(tr("Goes to the previous match"));
    m_next->setAccessibleDescription(tr("Goes to the next match"));
    m_close->setAccessibleDescription(tr("Closes the find bar and removes its marks"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(m_field);
    layout->addWidget(m_count);
    layout->addWidget(m_previous);
    layout->addWidget(m_next);
    layout->addWidget(m_close);
    connect(m_field, &QLineEdit::textChanged, this, [this] { run(); });
    connect(m_previous, &QToolButton::clicked, this, [this] { step(true); });
    connect(m_next, &QToolButton::clicked, this, [this] { step(false); });
    connect(m_close, &QToolButton::clicked, this, [this] { close(); });
    m_field->installEventFilter(this);
    hide();
}

void FindBar::open()
{
    show();
    raise();
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
    run();
}

void FindBar::close()
{
    hide();
    m_matches.clear();
    m_current = -1;
    m_page->setExtraSelections({});
    m_page->setFocus(Qt::OtherFocusReason);
}

void FindBar::refresh()
{
    if (isVisible())
        run();
}

void FindBar::run()
{
    m_matches.clear();
    m_more = false;
    m_current = -1;
    const QString text = m_field->text();
    if (!text.isEmpty()) {
        QTextDocument *document = m_page->document();
        // The first match at or after the top of what is in sight comes first.
        const int from = m_page->cursorForPosition(QPoint(0, 0)).position();
        QTextCursor at(document);
        for (;;) {
            at = document->find(text, at); // plain text; case ignored without FindCaseSensitively
            if (at.isNull())
                break;
            if (m_matches.size() == maximumMatches) {
                m_more = true;
                break;
            }
            if (m_current < 0 && at.selectionStart() >= from)
                m_current = static_cast<int>(m_matches.size());
            m_matches.append(at);
        }
        if (m_current < 0 && !m_matches.isEmpty())
            m_current = 0;
    }
    showMatches(true);
}

void FindBar::step(bool backwards)
{
    if (m_matches.isEmpty())
        return;
    const int n = static_cast<int>(m_matches.size());
    m_current = (m_current + (backwards ? n - 1 : 1)) % n;
    showMatches(true);
}

void FindBar::showMatches(bool scroll)
{
    QList<QTextEdit::ExtraSelection> marks;
    marks.reserve(m_matches.size());
    for (int i = 0; i < m_matches.size(); ++i) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = m_matches.at(i);
        mark.format.setBackground(i == m_current ? currentColour : matchColour);
        mark.format.setForeground(QColor(Qt::black));
        marks.append(mark);
    }
    m_page->setExtraSelections(marks);
    if (m_field->text().isEmpty())
        m_count->clear();
    else if (m_matches.isEmpty())
        m_count->setText(tr("No matches"));
    else
        m_count->setText(
            tr("%1 of %2%3").arg(m_current + 1).arg(m_matches.size()).arg(m_more ? QStringLiteral("+") : QString()));
    m_previous->setEnabled(!m_matches.isEmpty());
    m_next->setEnabled(!m_matches.isEmpty());
    if (scroll && m_current >= 0) {
        // Into sight, a third of the way down, unless it is in sight below the bar already.
        const QRect where = m_page->cursorRect(m_matches.at(m_current));
        const QRect inSight = m_page->viewport()->rect().adjusted(0, height() + 8, 0, -8);
        if (!inSight.contains(where)) {
            QScrollBar *bar = m_page->verticalScrollBar();
            bar->setValue(bar->value() + where.top() - m_page->viewport()->height() / 3);
        }
    }
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool shift = key->modifiers().testFlag(Qt::ShiftModifier);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F3:
            step(shift);
            return true;
        case Qt::Key_Escape:
            close();
            return true;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace qly
