// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "note_rows.h"
#include "app/shared/views/icon_button.h"
#include "app/utils/theme.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>

#include <cmath>

namespace qly {

namespace {

constexpr int leftPadding = 16;
constexpr int rightPadding = 6;
constexpr int verticalPadding = 10;
constexpr int lineGap = 3;
constexpr int iconSize = 20;
constexpr int iconBox = 30;
constexpr int iconGap = 8;

} // namespace

// ------------------------------------------------------------------ NoteRowsModel

void NoteRowsModel::show(QList<NoteRowData> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int NoteRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant NoteRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const NoteRowData &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.text;
    case Qt::AccessibleTextRole:
        return row.text.left(1000);
    case Qt::AccessibleDescriptionRole:
        return row.secondLine;
    case IdRole:
        return row.id;
    case SecondLineRole:
        return row.secondLine;
    default:
        return {};
    }
}

// ------------------------------------------------------------------ NoteRowDelegate

NoteRowDelegate::NoteRowDelegate(Lines lines, QFont textFont, QString deleteTooltip, QObject *parent)
    : QStyledItemDelegate(parent), m_lines(lines), m_textFont(std::move(textFont)), m_secondFont(AppTheme::font(8)),
      m_deleteTooltip(std::move(deleteTooltip))
{
}

QColor NoteRowDelegate::textColor()
{
    return AppTheme::scheme().onSurface;
}

QColor NoteRowDelegate::secondLineColor()
{
    return AppTheme::scheme().onSurfaceVariant;
}

QRect NoteRowDelegate::deleteIconRect(const QRect &row)
{
    return QRect(row.right() - rightPadding - iconBox + 1, row.center().y() - iconBox / 2, iconBox, iconBox);
}

QRect NoteRowDelegate::textArea(const QRect &row) const
{
    return row.adjusted(leftPadding, verticalPadding, -(rightPadding + iconBox + iconGap), -verticalPadding);
}

QString NoteRowDelegate::shownText(const QModelIndex &index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    if (m_lines == Lines::one)
        return text.left(1000).simplified(); // line breaks read as spaces
    return text;
}

const NoteRowDelegate::Wrapped &NoteRowDelegate::wrapped(const QString &text, int width) const
{
    Wrapped &entry = m_wrapped[text];
    if (entry.layout && entry.width == width)
        return entry;
    entry.width = width;
    entry.layout = std::make_shared<QTextLayout>(text, m_textFont);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    entry.layout->setTextOption(option);
    entry.layout->setCacheEnabled(true);
    entry.layout->beginLayout();
    qreal height = 0;
    for (QTextLine line = entry.layout->createLine(); line.isValid(); line = entry.layout->createLine()) {
        line.setLineWidth(std::max(width, 1));
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    entry.layout->endLayout();
    entry.height = static_cast<int>(std::ceil(height));
    return entry;
}

int NoteRowDelegate::textHeight(const QString &text, int width) const
{
    if (m_lines == Lines::one)
        return QFontMetrics(m_textFont).height();
    // Rows come and go with the notes; the QTextLayouts of texts no longer shown are let go now
    // and then.
    if (m_wrapped.size() > 256)
        m_wrapped.clear();
    return wrapped(text, width).height;
}

QSize NoteRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int width = option.rect.width() > 0 ? option.rect.width() : 300;
    const int textWidth = width - leftPadding - rightPadding - iconBox - iconGap;
    const int content = textHeight(shownText(index), textWidth) + lineGap + QFontMetrics(m_secondFont).height();
    return {width, std::max(content, iconBox) + 2 * verticalPadding};
}

void NoteRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    const QRect row = option.rect;
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(row, AppTheme::tintAlpha(AppTheme::scheme().onSurface, 0.05));
    if (option.state & QStyle::State_HasFocus && option.state & QStyle::State_Selected)
        painter->fillRect(row, AppTheme::tintAlpha(AppTheme::scheme().primary, 0.08));
    painter->setPen(AppTheme::tintAlpha(textColor(), 0.12));
    painter->drawLine(row.bottomLeft(), row.bottomRight());

    const QRect area = textArea(row);
    const QString text = shownText(index);
    painter->setPen(textColor());
    painter->setFont(m_textFont);
    int top = area.top();
    if (m_lines == Lines::one) {
        const QFontMetrics metrics(m_textFont);
        painter->drawText(QRect(area.left(), top, area.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(text, Qt::ElideRight, area.width()));
        top += metrics.height();
    } else {
        const Wrapped &laidOut = wrapped(text, area.width());
        // Only the lines in sight are drawn: a note may run to thousands of them.
        QRectF visible(row);
        if (option.widget)
            visible &= QRectF(option.widget->rect());
        laidOut.layout->draw(painter, QPointF(area.left(), top), {}, visible);
        top += laidOut.height;
    }
    top += lineGap;
    const QFontMetrics second(m_secondFont);
    painter->setPen(secondLineColor());
    painter->setFont(m_secondFont);
    painter->drawText(
        QRect(area.left(), top, area.width(), second.height()), Qt::AlignLeft | Qt::AlignVCenter,
        second.elidedText(index.data(NoteRowsModel::SecondLineRole).toString(), Qt::ElideRight, area.width()));

    const QRect icon = deleteIconRect(row);
    painter->setPen(AppTheme::scheme().onSurfaceVariant);
    painter->setFont(iconFont(iconSize));
    painter->drawText(icon, Qt::AlignCenter, QStringLiteral("delete_outline"));
    painter->restore();
}

bool NoteRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint at = mouse->position().toPoint();
        if (mouse->button() == Qt::LeftButton && option.rect.contains(at)) {
            if (deleteIconRect(option.rect).contains(at))
                Q_EMIT deleteRequested(index);
            else
                Q_EMIT tapped(index);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool NoteRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString tip = deleteIconRect(option.rect).contains(event->pos())
                            ? m_deleteTooltip
                            : index.data(Qt::DisplayRole).toString().left(300);
    QToolTip::showText(event->globalPos(), tip, view);
    return true;
}

} // namespace qly
