// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/features/annotations/marks_list.h"
#include "app/features/notes/notes_view.h"

#include <QHash>
#include <QTimer>
#include <QWidget>

class QStackedWidget;
class QTabBar;

namespace qly {

// Every mark of the reader's, by topic: the mark's words, and under them its kind and its topic.
// A tap (or Enter) opens the topic scrolled to the mark; the row's delete icon (or Delete) takes
// the mark off. A mark whose words are no longer in its page, or whose topic has left the
// encyclopedia, is listed so.
class MarksView final : public NoteRowsView {
    Q_OBJECT
public:
    explicit MarksView(ProviderContainer container, QWidget *parent = nullptr);

    // The second line's mark of a mark whose words are no longer in its page.
    static QString unplacedMark() { return QStringLiteral("no longer in the page"); }
    static QString removedTopicMark() { return QStringLiteral("topic no longer in the encyclopedia"); }
    // The second line of a row: kind and topic, and what became of it.
    static QString secondLine(const MarkEntry &entry);

protected:
    void deleteRow(qint64 annotationId) override;
    void tapRow(qint64 annotationId) override;

private:
    QHash<qint64, MarkEntry> m_entries;
    // The topic being opened at a mark, kept alive until its page has scrolled there.
    Subscription m_opening;
    QTimer m_openingEnds;
};

// The side menu's "Notes" panel: the reader's notes and the reader's marks, one tab each. The
// marks are read only once their tab is first chosen.
class NotesAndMarksPanel final : public QWidget {
    Q_OBJECT
public:
    explicit NotesAndMarksPanel(ProviderContainer container, QWidget *parent = nullptr);

    QTabBar *tabs() const { return m_tabs; }
    NotesView *notes() const { return m_notes; }
    // Null until the "Marks" tab is first chosen.
    MarksView *marks() const { return m_marks; }

private:
    ProviderContainer m_container;
    QTabBar *m_tabs;
    QStackedWidget *m_pages;
    NotesView *m_notes;
    MarksView *m_marks = nullptr;
};

} // namespace qly
