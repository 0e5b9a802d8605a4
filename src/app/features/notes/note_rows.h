// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QAbstractListModel>
#include <QFont>
#include <QHash>
#include <QList>
#include <QStyledItemDelegate>

#include <memory>

class QTextLayout;

namespace qly {

// One row of a notes list: the note's text, the smaller line under it (the topic it belongs to,
// or its date) and the id that tapping and deleting act on (a topic's or a note's).
struct NoteRowData {
    qint64 id = 0;
    QString text;
    QString secondLine;
    friend bool operator==(const NoteRowData &, const NoteRowData &) = default;
};

class NoteRowsModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, SecondLineRole };
    using QAbstractListModel::QAbstractListModel;

    void show(QList<NoteRowData> rows);
    const QList<NoteRowData> &rows() const { return m_rows; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<NoteRowData> m_rows;
};

// Draws a note row: its text (on one line cut with an ellipsis, or wrapped in full), the second
// line under it in the quieter text colour, a delete icon at the row's end, the hover fill and a
// rule under the row. A click on the icon asks to delete the row; a click elsewhere taps it.
class NoteRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Lines { one, wrapped };
    NoteRowDelegate(Lines lines, QFont textFont, QString deleteTooltip, QObject *parent = nullptr);

    // The colours rows are drawn in: the note's text and the second line.
    static QColor textColor();
    static QColor secondLineColor();
    // Where the delete icon of a row lies, given the row's rectangle.
    static QRect deleteIconRect(const QRect &row);
    // The text as the row shows it: on one line, line breaks read as spaces (and a very long
    // note is cut long before it could fill the row); wrapped, exactly as written.
    QString shownText(const QModelIndex &index) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

Q_SIGNALS:
    void deleteRequested(const QModelIndex &index);
    void tapped(const QModelIndex &index);

private:
    // The wrapped text's QTextLayout at a width, kept while the text and width stay the same: a
    // note of any length is laid out once, not at every paint.
    struct Wrapped {
        int width = -1;
        std::shared_ptr<QTextLayout> layout;
        int height = 0;
    };
    const Wrapped &wrapped(const QString &text, int width) const;
    int textHeight(const QString &text, int width) const;
    QRect textArea(const QRect &row) const;

    Lines m_lines;
    QFont m_textFont;
    QFont m_secondFont;
    QString m_deleteTooltip;
    mutable QHash<QString, Wrapped> m_wrapped;
};

} // namespace qly
