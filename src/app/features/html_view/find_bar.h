// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QFrame>
#include <QList>
#include <QTextCursor>

class QLabel;
class QLineEdit;
class QTextEdit;
class QToolButton;

namespace qly {

// Finds text in the page it floats over: every match of the field's text (plain text, case
// ignored) is marked, the current one more strongly, with "3 of 12" beside the field. Enter and
// F3 go to the next match, Shift with either to the previous one, both wrapping; Escape closes
// the bar and removes the marks. The marks are drawn over the page and never enter its text.
class FindBar final : public QFrame {
    Q_OBJECT
public:
    explicit FindBar(QTextEdit *page, QWidget *parent = nullptr);

    // Shows the bar with the cursor in its field, its text selected, and marks its matches.
    void open();
    void close();
    // The next match, or the previous one; wraps at either end.
    void step(bool backwards);
    // Finds again in the page's current text (it was laid out anew).
    void refresh();

    QLineEdit *field() const { return m_field; }
    QLabel *count() const { return m_count; }
    // Marks beyond this many are not made; the count then says "1000+".
    static constexpr int maximumMatches = 1000;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void run();
    void showMatches(bool scroll);

    QTextEdit *m_page;
    QLineEdit *m_field;
    QLabel *m_count;
    QToolButton *m_previous;
    QToolButton *m_next;
    QToolButton *m_close;
    QList<QTextCursor> m_matches;
    int m_current = -1;
    bool m_more = false;
};

} // namespace qly
