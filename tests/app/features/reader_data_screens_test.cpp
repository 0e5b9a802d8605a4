// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/features/bookmarks/bookmarks_controller.h"
#include "app/features/bookmarks/bookmarks_view.h"
#include "app/features/home/home_controller.h"
#include "app/features/home/home_view.h"
#include "app/features/home/home_view_navigator_body.h"
#include "app/features/home/home_view_notes_sidebar.h"
#include "app/features/home/home_view_side_menu.h"
#include "app/features/html_view/desktop_html_view.h"
#include "app/features/notes/notes_controller.h"
#include "app/features/notes/notes_view.h"
#include "app/features/topic/topic_controller.h"
#include "app/features/topic/topic_view.h"
#include "app/shared/views/route_stack.h"
#include "app/shared/views/textfield.h"
#include "support/workspace_screen.h"

#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cmath>

using namespace qly;

namespace {

// Returns 0 when no topic has the title, which callers use as "not found". If several topics share
// it, the lowest id wins, so the result is the same on each run.
qint64 topicNamed(test::ShippedContent &c, const QString &title)
{
    return test::await(
               c.db->rawQuery("SELECT id FROM xenon_data WHERE title = ? ORDER BY id LIMIT 1", QVariantList() << title))
        .value(0)
        .value("id")
        .toLongLong();
}

// Null until the current page is a topic tab whose view has rendered some HTML. This makes it
// usable as a wait condition, and a non-null result has a page that can be searched.
TopicView *shownTopic(HomeView *home)
{
    auto *tabPage = qobject_cast<TopicTabPage *>(home->body()->pages()->currentWidget());
    TopicView *view = tabPage ? tabPage->currentTopicView() : nullptr;
    return view && view->htmlView() && !view->htmlView()->page()->renderedHtml().isEmpty() ? view : nullptr;
}

// Selects the first occurrence of a text in the shown topic.
bool select(TopicView *view, const QString &text)
{
    PageBrowser *browser = view->htmlView()->page()->browser();
    // The search ignores case and does not cross from one paragraph into the next, so the text has
    // to lie within a single block. A miss gives a null cursor and leaves the selection as it was.
    const QTextCursor found = browser->document()->find(text);
    if (found.isNull())
        return false;
    browser->setTextCursor(found);
    return true;
}

} // namespace

// Walks one workspace through the notes panel, two marks, the context menu and the bookmarks
// panel, saving a screenshot at each stage. The stages build on each other: the marks are made on
// the topic opened at the start, and the menu is opened on that same page.
TEST(ReaderDataScreens, NotesBookmarksAndMarksAsTheReaderSeesThem)
{
    test::ShippedWorkspace c({1400, 900});
    const qint64 kale = topicNamed(c, "Kale (cabbage)");
    ASSERT_GT(kale, 0);
    c.home->openTopic(kale);
    ASSERT_TRUE(test::waitUntil([&] { return shownTopic(c.view) != nullptr; }));
    TopicView *topic = shownTopic(c.view);

    // The notes side panel over a topic with two notes.
    auto notes = c.container.read(notesControllerProvider);
    test::await(notes->addNote(
        NoteAddState(kale, "Steam it lightly: the leaves keep their colour and most of their vitamin C.")));
    test::await(notes->addNote(NoteAddState(kale, "Ask about the \"lacinato\" kind at the market.")));
    c.home->toogleNotesSidebar(true);
    test::finishAnimations(&c.routeStack);
    auto *field = c.view->findChild<NotesAddView *>();
    ASSERT_NE(field, nullptr);
    // The text is typed but not submitted, so the screenshot shows a draft while the list still
    // has to hold exactly the two notes added above.
    field->field()->setText("Buy two bunches\nfor the soup");
    auto *list = c.view->findChild<NotesList *>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return list->rowTexts().size() == 2; }));
    test::settle(10);
    EXPECT_TRUE(c.routeStack.grab().save(test::screenshotPath("notes_side_panel.png")));

    // An opaque panel beside the page whose every text meets WCAG AA (4.5:1) on its fill, as drawn.
    HomeViewNotesSidebar *panel = c.view->notesSidebar();
    const QColor fill = HomeViewNotesSidebar::background();
    EXPECT_EQ(fill.alpha(), 255);
    EXPECT_GE(panel->geometry().left(), c.view->sideMenu()->geometry().right())
        << "the side menu's labels stay in view";
    // The pixel near the right edge, at half height, is compared with the declared fill. The
    // contrast checks below use that declared colour, so they mean something only if the panel is
    // really painted with it.
    const QImage drawn = panel->grab().toImage();
    EXPECT_EQ(drawn.pixelColor(drawn.width() - 3, drawn.height() / 2).rgb(), fill.rgb()) << "drawn in its own colour";
    // Counts the checks made, so that loops which find no text cannot pass unnoticed.
    int checked = 0;
    for (QWidget *text : panel->findChildren<QWidget *>()) {
        // Visibility is asked relative to the panel, so labels hidden inside it are skipped. Other
        // widgets are skipped too, since the colour read below is a label's text colour.
        if (!text->isVisibleTo(panel) || !qobject_cast<QLabel *>(text))
            continue;
        const double ratio = test::contrast(text->palette().color(QPalette::WindowText), fill);
        EXPECT_GE(ratio, 4.5) << text->objectName().toStdString() << ": " << ratio;
        ++checked;
    }
    // The rows are drawn by the list: each note's text and its date in the colours it draws them in.
    for (int row = 0; row < list->rowTexts().size(); ++row) {
        for (const QColor &color : {NoteRowDelegate::textColor(), NoteRowDelegate::secondLineColor()}) {
            const double ratio = test::contrast(color, fill);
            EXPECT_GE(ratio, 4.5) << "row " << row << ": " << ratio;
            ++checked;
        }
    }
    // Two rows with two colours each give 4 checks, and at least one visible label brings the
    // count to 5.
    EXPECT_GE(checked, 5) << "the title, both notes and their dates";
    c.home->toogleNotesSidebar(false);
    test::finishAnimations(&c.routeStack);

    // A highlight and a bold mark, made from the context menu's entries.
    auto mark = [&](const QString &text, const QString &entry) {
        ASSERT_TRUE(select(topic, text)) << text.toStdString();
        // The controller learns of the selection some time after the browser does. The entries are
        // built once it has arrived, because they act on the selected text.
        ASSERT_TRUE(test::waitUntil([&] { return topic->controller().state().textSelection.has_value(); }));
        QMenu menu;
        topic->addTopicEntries(&menu);
        QAction *action = nullptr;
        for (QAction *a : menu.actions())
            if (a->text() == entry)
                action = a;
        ASSERT_NE(action, nullptr) << entry.toStdString();
        // The page is redrawn after the action returns. Waiting for its HTML to differ also means
        // that the next call searches the updated document, not the one from before this mark.
        const QString before = topic->htmlView()->page()->renderedHtml();
        action->trigger();
        ASSERT_TRUE(test::waitUntil([&] { return topic->htmlView()->page()->renderedHtml() != before; }));
    };
    // Words of the first long paragraph, as the page draws it.
    QStringList words;
    // If no paragraph is long enough, words ends up holding the last block's words and the
    // assertion after the loop stops the test. Collapsing the whitespace lets words be joined
    // again with single spaces for the search.
    for (QTextBlock block = topic->htmlView()->page()->browser()->document()->begin(); block.isValid();
         block = block.next()) {
        words = block.text().simplified().split(' ');
        if (words.size() > 14)
            break;
    }
    ASSERT_GT(words.size(), 14);
    // Words 2 to 5 are highlighted, 8 and 9 made bold, and 11 to 13 selected later for the menu.
    // The ranges do not overlap, so no mark falls inside another, and the highest index, 13, lies
    // within the 15 words required above.
    const QString highlighted = words.mid(2, 4).join(' ');
    const QString bold = words.mid(8, 2).join(' ');
    mark(highlighted, "Highlight");
    mark(bold, "Bold");
    EXPECT_EQ(topic->controller().state().annotations->size(), 2);
    test::settle(10);
    EXPECT_TRUE(c.routeStack.grab().save(test::screenshotPath("topic_marks.png")));

    // The context menu on a selection, drawn where it opens.
    ASSERT_TRUE(select(topic, words.mid(11, 3).join(' ')));
    ASSERT_TRUE(test::waitUntil([&] { return topic->controller().state().textSelection.has_value(); }));
    PageBrowser *browser = topic->htmlView()->page()->browser();
    // The cursor rectangle is in viewport coordinates, which is why the position is mapped through
    // the viewport and not through the browser when the menu is shown.
    const QPoint at = browser->cursorRect().bottomRight();
    QMenu *menu = browser->createStandardContextMenu(at);
    topic->addTopicEntries(menu);
    // popup() returns at once, whereas exec() would block here until the menu was closed.
    menu->popup(browser->viewport()->mapToGlobal(at));
    test::settle(10);
    QPixmap picture = c.routeStack.grab();
    {
        // The menu is a window of its own and does not appear in the workspace's grab, so its
        // picture is painted in at the matching place. The inner block ends the painter before the
        // pixmap is saved.
        QPainter painter(&picture);
        painter.drawPixmap(c.routeStack.mapFromGlobal(menu->pos()), menu->grab());
    }
    EXPECT_TRUE(picture.save(test::screenshotPath("topic_context_menu.png")));
    // createStandardContextMenu() hands ownership of the menu to its caller.
    delete menu;

    // The bookmarks panel.
    auto bookmarks = c.container.read(bookmarksControllerProvider);
    // Titles the content lacks give id 0 and are skipped, so the later wait asks for at least two
    // rows instead of four.
    for (const char *title : {"Kale (cabbage)", "Broccoli (cruciferous vegetable)", "Garlic", "Turmeric"})
        if (const qint64 id = topicNamed(c, title))
            test::await(bookmarks->addBookmark(id));
    // Destination 3 brings up the bookmarks panel, which is looked up once the animation has
    // ended.
    c.home->onDestinationSelected(3);
    test::finishAnimations(&c.routeStack);
    auto *bookmarksPanel = c.view->findChild<BookmarksView *>();
    ASSERT_NE(bookmarksPanel, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return bookmarksPanel->list()->model()->rowCount() >= 2; }));
    test::settle(10);
    EXPECT_TRUE(c.routeStack.grab().save(test::screenshotPath("bookmarks_panel.png")));
}
