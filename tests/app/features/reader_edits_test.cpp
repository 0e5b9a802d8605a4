// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/features/bookmarks/bookmarks_controller.h"
#include "app/features/bookmarks/bookmarks_view.h"
#include "app/features/home/home_controller.h"
#include "app/features/home/home_view_side_menu.h"
#include "app/features/html_view/desktop_html_view.h"
#include "app/features/marks/marks_view.h"
#include "app/features/notes/notes_controller.h"
#include "app/features/notes/notes_view.h"
#include "app/features/topic/topic_controller.h"
#include "app/shared/views/snackbar_host.h"
#include "support/small_workspace.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTextDocument>
#include <QWidgetAction>

#include <gtest/gtest.h>

using namespace qly;

namespace {

// Drives the reader's edits as a user would, with clicks and keys on the real widgets, and checks
// that notes, bookmarks and highlights are changed and given back exactly. Each test starts a
// small workspace over the same seeded rows and keeps a copy of the table it is about to touch. It
// then acts, waits until a widget or the table shows the result, and compares whole rows with the
// copy. An undo therefore fails the test if it returns a row with a new id, date or topic. The
// snackbar holds the Undo, so it has to be pressed while that snackbar is up.
QByteArray rows()
{
    // The tests count on these numbers: Kale (100) has two notes, two bookmarks and one highlight,
    // while Cabbage (101) has one note and one bookmark. Removing by topic thus differs from
    // removing by row. The highlight lives in two places, the span with data-annotation 3 in the
    // body and the annotation row with id 3, and both must agree.
    return "INSERT INTO xenon_data (id, parent, title, body) VALUES (6, 0, 'Plant Foods', '<p>Plants</p>'), "
           "(100, 6, 'Kale', '<p>Kale holds <span class=\"highlight\" data-annotation=\"3\">calcium</span> in its leaves.</p>'), "
           "(101, 6, 'Cabbage', '<p>A leafy head.</p>'), (102, 6, 'Garlic', '<p>A bulb.</p>');\n"
           "INSERT INTO xenon_annotation (id, text, type, data_id, created) VALUES (3, 'calcium', 'highlight', 100, 1700000000000);\n"
           "INSERT INTO xenon_note (id, text, date, data_id) VALUES (11, 'Steam it lightly.', 1700000000000, 100), "
           "(12, 'Buy two bunches\nfor the soup', 1700000001000, 100), (13, 'A note on cabbage', 1700000002000, 101);\n"
           "INSERT INTO xenon_bookmark (id, data_id, created) VALUES (21, 101, '2024-01-02'), (22, 100, '2024-02-03'), "
           "(23, 100, '2024-02-04');\n";
}

// Every row of a table, all columns, in id order: what an undo must give back exactly.
QList<QVariantMap> table(test::ContentFixture &f, const QString &name)
{
    return test::await(f.db->rawQuery("SELECT * FROM " + name + " ORDER BY id"));
}

// An id without a row gives an empty string, since value(0) on an empty list yields an empty map.
QString body(test::ContentFixture &f, qint64 id)
{
    return test::await(f.db->rawQuery("SELECT body FROM xenon_data WHERE id = ?", QVariantList() << id))
        .value(0)
        .value("body")
        .toString();
}

void clickRow(QListView *list, int row, Qt::MouseButton button = Qt::LeftButton, bool twice = false)
{
    // The rectangle is in the viewport's coordinates, which is why the clicks go to the viewport
    // and not to the list itself.
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    // A quarter of the width left of the centre: in a row 300 wide that starts at 0, x is about
    // 75.
    const QPoint at = rect.center() - QPoint(rect.width() / 4, 0);
    if (twice)
        QTest::mouseDClick(list->viewport(), button, {}, at);
    else
        QTest::mouseClick(list->viewport(), button, {}, at);
}

// Presses the Undo of the snackbar on screen.
bool pressUndo(test::SmallWorkspace &s)
{
    // The snackbar comes some time after the edit, so this waits for it and for its button. The
    // false on a timeout lets callers stop through ASSERT_TRUE before a null button is used.
    if (!test::waitUntil([&] { return s.snackbar() && s.snackbar()->actionButton(); }))
        return false;
    QPushButton *undo = s.snackbar()->actionButton();
    EXPECT_EQ(undo->text(), "Undo");
    QTest::mouseClick(undo, Qt::LeftButton, {}, undo->rect().center());
    return true;
}

// A workspace already showing Kale's topic with its note list filled, so a test can act on the
// rows at once.
struct NotesScreen : test::SmallWorkspace {
    NotesScreen() : SmallWorkspace(rows())
    {
        f.home->openNoteTopic(100);
        test::finishAnimations(listener);
        // Two rows are Kale's notes 11 and 12; note 13 belongs to Cabbage. A constructor can't use
        // the ASSERT macros, which return from the function, so a timeout here is recorded but
        // does not stop the test.
        EXPECT_TRUE(test::waitUntil([&] { return list() && list()->rowTexts().size() == 2; }));
    }
    // Looked up anew at each call, and null as long as no such list exists, which the wait in the
    // constructor allows for.
    NotesList *list() const { return view->findChild<NotesList *>(); }
};

} // namespace

TEST(ReaderEdits, ANoteIsEditedInPlaceFromItsMenuOrADoubleClick)
{
    NotesScreen s;
    NotesList *notes = s.list();
    const QList<QVariantMap> before = table(s.f, "xenon_note");

    // A double click opens the editor over the row with the note's text; Ctrl+Return keeps it.
    clickRow(notes->list(), 0, Qt::LeftButton, true);
    ASSERT_NE(notes->editor(), nullptr);
    EXPECT_EQ(notes->editor()->toPlainText(), "Steam it lightly.");
    EXPECT_TRUE(notes->editor()->hasFocus());
    // The typed text takes the place of the old one, with no clearing first: the row expected
    // below holds nothing of "Steam it lightly."
    QTest::keyClicks(notes->editor(), "Steam it for four minutes.");
    QTest::keyClick(notes->editor(), Qt::Key_Return, Qt::ShiftModifier); // a line break, kept
    // With the line break before them, these spaces leave the text ending in white space of both
    // kinds, which must be gone from the stored note.
    QTest::keyClicks(notes->editor(), "  ");
    QTest::keyClick(notes->editor(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(notes->editor(), nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return notes->rowTexts().value(0) == "Steam it for four minutes."; }));
    QList<QVariantMap> after = table(s.f, "xenon_note");
    EXPECT_EQ(after.at(0).value("text"), "Steam it for four minutes.") << "outer white space goes";
    // Putting the old text back into the copy lets one comparison cover the other columns of this
    // note and the whole of notes 12 and 13.
    after[0]["text"] = before.at(0).value("text");
    EXPECT_EQ(after, before) << "only the text changed: the date and the topic stay";

    // "Edit" in the row's menu; Escape leaves the note as it was.
    const QRect second = notes->list()->visualRect(notes->list()->model()->index(1, 0));
    QMenu *menu = test::openContextMenu(notes->list()->viewport(), second.center());
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(test::clickMenuEntry(menu, NotesList::editEntry()));
    ASSERT_NE(notes->editor(), nullptr);
    EXPECT_EQ(notes->editor()->toPlainText(), "Buy two bunches\nfor the soup");
    QTest::keyClicks(notes->editor(), "something else");
    QTest::keyClick(notes->editor(), Qt::Key_Escape);
    EXPECT_EQ(notes->editor(), nullptr);
    // A change that must not happen gives nothing to wait for, so pending work gets time to run
    // before the table is read. Without it, a late write could go unseen.
    test::settle(5);
    EXPECT_EQ(table(s.f, "xenon_note").at(1), before.at(1));

    // A text of white space only is refused, and the note keeps its text.
    clickRow(notes->list(), 1, Qt::LeftButton, true);
    ASSERT_NE(notes->editor(), nullptr);
    // One Delete has to empty the editor, which opens with its text selected; otherwise the spaces
    // would join the old words and the note would not be refused.
    QTest::keyClick(notes->editor(), Qt::Key_Delete);
    QTest::keyClicks(notes->editor(), "   ");
    QTest::keyClick(notes->editor(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(test::waitUntil([&] { return s.snackbar() && s.snackbar()->text() == "Write a note first"; }));
    EXPECT_EQ(table(s.f, "xenon_note").at(1), before.at(1));
}

TEST(ReaderEdits, DeletingANoteOrAllOfATopicsNotesIsUndoneExactly)
{
    NotesScreen s;
    NotesList *notes = s.list();
    const QList<QVariantMap> before = table(s.f, "xenon_note");

    // The side panel's delete icon: one note goes, and Undo brings it back as it was.
    QTest::mouseClick(notes->list()->viewport(), Qt::LeftButton, {}, notes->deleteIconRect(1).center());
    ASSERT_TRUE(test::waitUntil([&] { return notes->rowTexts() == QStringList{"Steam it lightly."}; }));
    // Notes 11 and 13 remain: the row is really gone from the table while its Undo is on offer,
    // not just hidden in the list.
    EXPECT_EQ(table(s.f, "xenon_note").size(), 2);
    ASSERT_TRUE(pressUndo(s));
    ASSERT_TRUE(test::waitUntil([&] { return notes->rowTexts().size() == 2; }));
    EXPECT_EQ(notes->rowTexts(), (QStringList{"Steam it lightly.", "Buy two bunches\nfor the soup"}));
    EXPECT_EQ(table(s.f, "xenon_note"), before) << "the same ids, texts, dates and topics";

    // The Notes panel's delete icon takes all of a topic's notes; Delete on its row does the same.
    RailDestination *entry = s.view->sideMenu()->destination(4);
    QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
    test::finishAnimations(s.listener);
    auto *panel = s.view->findChild<NotesView *>();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return panel->rowTexts().size() == 3; }));
    // The row is found by its topic's title, so the panel's order does not matter. Either of
    // Kale's two rows will do, and a missing title gives -1, caught by the next check.
    const int kaleRow = static_cast<int>(panel->secondLines().indexOf("Kale"));
    ASSERT_GE(kaleRow, 0);
    panel->list()->setFocus();
    // The Delete key acts on the current row, so that has to be set before the key is sent.
    panel->list()->setCurrentIndex(panel->list()->model()->index(kaleRow, 0));
    QTest::keyClick(panel->list(), Qt::Key_Delete);
    ASSERT_TRUE(test::waitUntil([&] { return panel->rowTexts() == QStringList{"A note on cabbage"}; }));
    ASSERT_TRUE(test::waitUntil([&] { return s.snackbar() && s.snackbar()->text() == "2 notes deleted"; }));
    ASSERT_TRUE(pressUndo(s));
    ASSERT_TRUE(test::waitUntil([&] { return panel->rowTexts().size() == 3; }));
    EXPECT_EQ(table(s.f, "xenon_note"), before);
    EXPECT_EQ(s.snackbar(), nullptr) << "the snackbar goes once its Undo is pressed";
}

TEST(ReaderEdits, TheBookmarksPanelOpensAndRemovesFromItsRowsAndUndoesARemoval)
{
    test::SmallWorkspace s(rows());
    const QList<QVariantMap> before = table(s.f, "xenon_bookmark");
    RailDestination *entry = s.view->sideMenu()->destination(3);
    QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
    test::finishAnimations(s.listener);
    auto *panel = s.view->findChild<BookmarksView *>();
    ASSERT_NE(panel, nullptr);
    QListView *list = panel->list();
    // One row for each bookmark, not for each topic: Kale is listed twice.
    ASSERT_TRUE(test::waitUntil([&] { return list->model()->rowCount() == 3; }));
    // Gives the centre of the first row with this title. It is asked again before each use because
    // removals and undos move the rows, and an old point could hit another topic.
    auto rowAt = [&](const QString &title) {
        for (int row = 0; row < list->model()->rowCount(); ++row)
            if (list->model()->index(row, 0).data().toString() == title)
                return list->visualRect(list->model()->index(row, 0)).center();
        return QPoint(-1, -1);
    };

    // The row's menu: Open, Open in New Tab, Remove.
    QMenu *menu = test::openContextMenu(list->viewport(), rowAt("Cabbage"));
    ASSERT_NE(menu, nullptr);
    QStringList labels;
    for (QAction *action : menu->actions())
        if (!action->isSeparator())
            labels << action->text();
    EXPECT_EQ(labels, (QStringList{"Open", "Open in New Tab", "Remove bookmark"}));
    ASSERT_TRUE(test::clickMenuEntry(menu, "Open"));
    ASSERT_TRUE(test::waitUntil([&] { return s.f.tabs().size() == 1 && s.f.tabs().at(0).topics().contains(101); }));
    // No bookmark is seeded for Garlic, so its y is -1 and the menu opens on Kale's row.
    menu = test::openContextMenu(list->viewport(), rowAt("Garlic").y() >= 0 ? rowAt("Garlic") : rowAt("Kale"));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(test::clickMenuEntry(menu, "Open in New Tab"));
    ASSERT_TRUE(test::waitUntil([&] { return s.f.tabs().size() == 2; }));

    // Remove from the menu takes both of Kale's rows; Undo puts both back as they were.
    menu = test::openContextMenu(list->viewport(), rowAt("Kale"));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(test::clickMenuEntry(menu, BookmarksView::removeEntry()));
    // Three rows become one: bookmarks 22 and 23 go together, though the menu was opened on one of
    // them.
    ASSERT_TRUE(test::waitUntil([&] { return list->model()->rowCount() == 1; }));
    EXPECT_EQ(table(s.f, "xenon_bookmark").size(), 1);
    ASSERT_TRUE(pressUndo(s));
    ASSERT_TRUE(test::waitUntil([&] { return list->model()->rowCount() == 3; }));
    EXPECT_EQ(table(s.f, "xenon_bookmark"), before) << "the same ids, dates and titles";

    // Delete on the current row.
    list->setFocus();
    list->setCurrentIndex(list->indexAt(rowAt("Cabbage")));
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_TRUE(test::waitUntil([&] { return list->model()->rowCount() == 2; }));
    EXPECT_TRUE(test::await(s.f.db->rawQuery("SELECT id FROM xenon_bookmark WHERE data_id = 101")).isEmpty());
    ASSERT_TRUE(pressUndo(s));
    ASSERT_TRUE(test::waitUntil([&] { return list->model()->rowCount() == 3; }));
    EXPECT_EQ(table(s.f, "xenon_bookmark"), before);
}

TEST(ReaderEdits, AMarkTakenOffFromTheListComesBackExactlyWithUndo)
{
    test::SmallWorkspace s(rows());
    s.f.home->openTopic(100);
    ASSERT_TRUE(test::waitUntil([&] { return s.shownTopic() != nullptr; }));
    TopicView *kale = s.shownTopic();
    // The rendered page names a mark by its annotation's id, so "mark-3" stands for row 3. Waiting
    // for it makes sure the page shows the highlight before its removal is tested.
    ASSERT_TRUE(test::waitUntil([&] { return kale->htmlView()->page()->renderedHtml().contains("mark-3"); }));
    const QString bodyBefore = body(s.f, 100);
    const QList<QVariantMap> before = table(s.f, "xenon_annotation");

    RailDestination *entry = s.view->sideMenu()->destination(4);
    QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
    test::finishAnimations(s.listener);
    auto *panel = s.view->findChild<NotesAndMarksPanel *>();
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(panel->tabs(), Qt::LeftButton, {}, panel->tabs()->tabRect(1).center());
    MarksView *marks = panel->marks();
    ASSERT_TRUE(test::waitUntil([&] { return marks->rowTexts() == QStringList{"calcium"}; }));

    QTest::mouseClick(marks->list()->viewport(), Qt::LeftButton, {}, marks->deleteIconRect(0).center());
    ASSERT_TRUE(test::waitUntil([&] { return marks->rowTexts().isEmpty(); }));
    // Only the span is taken away; the word it wrapped stays in the text.
    EXPECT_EQ(body(s.f, 100), "<p>Kale holds calcium in its leaves.</p>");
    ASSERT_TRUE(test::waitUntil([&] { return !kale->htmlView()->page()->renderedHtml().contains("mark-3"); }));
    ASSERT_TRUE(test::waitUntil([&] { return s.snackbar() && s.snackbar()->text() == "Highlight removed"; }));
    ASSERT_TRUE(pressUndo(s));
    ASSERT_TRUE(test::waitUntil([&] { return marks->rowTexts() == QStringList{"calcium"}; }));
    EXPECT_EQ(marks->secondLines(), QStringList{"Highlight \u00b7 Kale"}) << "back in its page";
    EXPECT_EQ(body(s.f, 100), bodyBefore);
    EXPECT_EQ(table(s.f, "xenon_annotation"), before);
    EXPECT_TRUE(test::waitUntil([&] { return kale->htmlView()->page()->renderedHtml().contains("mark-3"); }))
        << "the open page shows it again";
    // The annotations are optional, so they are tested for a value before their size is read.
    EXPECT_TRUE(test::waitUntil(
        [&] { return kale->controller().state().annotations && kale->controller().state().annotations->size() == 1; }));
}

// The page's own menu takes a highlight off with an Undo too: the row with its id and the body
// come back exactly, and the open page shows the mark again.
TEST(ReaderEdits, AMarkTakenOffFromThePagesMenuComesBackExactlyWithUndo)
{
    test::SmallWorkspace s(rows());
    s.f.home->openTopic(100);
    ASSERT_TRUE(test::waitUntil([&] { return s.shownTopic() != nullptr; }));
    TopicView *kale = s.shownTopic();
    // The page's text and the state's annotations are both awaited, so the right click meets a
    // mark whose annotation is loaded.
    ASSERT_TRUE(test::waitUntil([&] {
        return kale->htmlView()->page()->renderedHtml().contains("mark-3") &&
               kale->controller().state().annotations.has_value();
    }));
    const QString bodyBefore = body(s.f, 100);
    const QList<QVariantMap> before = table(s.f, "xenon_annotation");

    // A right click on the marked word, then its Remove entry.
    PageBrowser *browser = kale->htmlView()->page()->browser();
    const QTextCursor found = browser->document()->find("calcium");
    ASSERT_FALSE(found.isNull());
    QTextCursor inside(browser->document());
    // Two characters into "calcium" puts the point well inside the mark, not on its edge, where
    // the click could miss it.
    inside.setPosition(found.selectionStart() + 2);
    const QPoint at = browser->cursorRect(inside).center();
    QWidget *viewport = browser->viewport();
    QTest::mouseClick(viewport, Qt::RightButton, {}, at);
    // Whether a simulated right click also raises a context menu event depends on the platform.
    // The event is sent by hand only if no menu is open yet, so that two are not opened.
    if (!qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &event);
    }
    ASSERT_TRUE(test::waitUntil([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; }));
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QWidgetAction *remove = nullptr;
    // The entry is a widget action, so the click goes to its widget. The label is matched by its
    // beginning, as more text may follow.
    for (QAction *action : menu->actions())
        if (auto *entry = qobject_cast<QWidgetAction *>(action); entry && entry->text().startsWith("Remove Highlight"))
            remove = entry;
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove->defaultWidget(), Qt::LeftButton, {}, remove->defaultWidget()->rect().center());

    // No marks list is open here, so the table itself tells when the removal is done.
    ASSERT_TRUE(test::waitUntil([&] { return table(s.f, "xenon_annotation").isEmpty(); }));
    EXPECT_EQ(body(s.f, 100), "<p>Kale holds calcium in its leaves.</p>");
    ASSERT_TRUE(test::waitUntil([&] { return s.snackbar() && s.snackbar()->text() == "Highlight removed"; }));
    ASSERT_TRUE(pressUndo(s));
    ASSERT_TRUE(test::waitUntil([&] { return table(s.f, "xenon_annotation") == before; }));
    EXPECT_EQ(body(s.f, 100), bodyBefore);
    EXPECT_TRUE(test::waitUntil([&] { return kale->htmlView()->page()->renderedHtml().contains("mark-3"); }))
        << "the open page shows it again";
    EXPECT_TRUE(test::waitUntil(
        [&] { return kale->controller().state().annotations && kale->controller().state().annotations->size() == 1; }));
}
