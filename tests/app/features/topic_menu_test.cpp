// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/features/html_view/desktop_html_view.h"
#include "app/features/topic/topic_controller.h"
#include "app/features/topic/topic_view.h"
#include "app/features/search_list/search_list_controller.h"
#include "app/utils/theme.h"
#include "support/content_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QTextDocument>
#include <QWidgetAction>

#include <gtest/gtest.h>

using namespace qly;

namespace {

// Drives a topic page's context menu from end to end: the tests fill a fixture database with SQL,
// show topic 100 in a real view, right-click where chosen words are drawn and read the entries of
// the popup that opens. The fixture has to outlive the view built on its container, so it is
// declared first. Rendering, selections and database writes arrive through the event loop, which
// is why a test waits for a state before relying on it. A menu is closed and the loop settled
// before the next right click, because the helper returns whichever menu is the active popup.
const QByteArray rows = R"sql(
INSERT INTO xenon_data (id, parent, title, body) VALUES
 (6, 0, 'Plant Foods', '<p>Plants</p>'),
 (100, 6, 'Glycolysis', '<p>Glucose becomes <span class="highlight" data-annotation="1">pyruvic acid</span> and, without oxygen, <span class="highlight" data-annotation="2">lactic acid</span> in the muscles.</p><p>A second paragraph with nothing marked.</p>');
INSERT INTO xenon_annotation (id, text, type, data_id, created) VALUES
 (1, 'pyruvic acid', 'highlight', 100, 0), (2, 'lactic acid', 'highlight', 100, 0);
)sql";

// Topic 100 on screen and ready for clicks. The wait in the constructor is an EXPECT because
// gtest's ASSERT macros return from the function and cannot be used in a constructor; after a
// timeout the failure is recorded and the test body still runs.
struct Shown {
    explicit Shown(test::ContentFixture &f) : view(f.container, 100)
    {
        view.resize(900, 600);
        view.show();
        // The page and the annotations are awaited together. For a topic without marks the
        // annotations must still get a value, an empty one, or this wait runs out.
        EXPECT_TRUE(test::waitUntil([&] {
            return view.htmlView() && !view.htmlView()->page()->renderedHtml().isEmpty() &&
                   view.controller().state().annotations.has_value();
        }));
    }
    PageBrowser *browser() const { return view.htmlView()->page()->browser(); }
    // Where the words are drawn, in the browser's viewport.
    QPoint pointOf(const QString &words) const
    {
        // The search starts at the top of the document and stops at the first match, so the words
        // must be distinct enough to hit the intended place. A match does not span two paragraphs.
        const QTextCursor found = browser()->document()->find(words);
        EXPECT_FALSE(found.isNull()) << words.toStdString();
        QTextCursor inside(browser()->document());
        // Two characters in, so the point lies inside the word and its mark, not on the border
        // with the text before it: for "lactic" the cursor stands between "la" and "ctic".
        inside.setPosition(found.selectionStart() + 2);
        return browser()->cursorRect(inside).center();
    }
    // The reader's right click there: the page's context menu, open.
    QMenu *rightClick(QPoint at) const
    {
        // The events go to the viewport because in a scroll area that is the widget which receives
        // the mouse, and the point is given in its coordinates.
        QWidget *viewport = browser()->viewport();
        QTest::mouseClick(viewport, Qt::RightButton, {}, at);
        if (!qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            // The platform plug-in asks for the menu with an event of its own.
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
            QApplication::sendEvent(viewport, &event);
        }
        // The result of the wait is not checked here. If no menu opens, the function returns null,
        // and each caller asserts on that before using the menu.
        test::waitUntil([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; });
        return qobject_cast<QMenu *>(QApplication::activePopupWidget());
    }
    TopicView view;
};

// Picks the entries by their text and keeps the menu's order, which the tests compare. An ordinary
// action fails the cast to QWidgetAction and is skipped even if its text begins the same way.
QList<QWidgetAction *> removeEntries(QMenu *menu)
{
    QList<QWidgetAction *> entries;
    for (QAction *action : menu->actions())
        if (auto *entry = qobject_cast<QWidgetAction *>(action); entry && entry->text().startsWith("Remove "))
            entries << entry;
    return entries;
}

QStringList texts(const QList<QWidgetAction *> &entries)
{
    QStringList list;
    for (QWidgetAction *entry : entries)
        list << entry->text();
    return list;
}

// Counts the stored rows and not the view's own state, so a drop from 2 to 1 shows that the
// removal has reached the database.
qsizetype annotationRows(test::ContentFixture &f)
{
    return test::await(f.db->rawQuery("SELECT id FROM xenon_annotation")).size();
}

} // namespace

// Two highlights on one topic: each Remove entry names its words, the one under the pointer comes
// first, and choosing it takes off that one and no other.
TEST(TopicMenu, RemoveEntriesNameTheirWordsAndTheMarkUnderThePointerComesFirst)
{
    test::ContentFixture f(rows);
    Shown s(f);
    // The label is built from the annotation's type and its words: type 'highlight' with text
    // 'pyruvic acid' gives this line, with curly quotes round the words.
    const QString pyruvic = "Remove Highlight: \u201Cpyruvic acid\u201D";
    const QString lactic = "Remove Highlight: \u201Clactic acid\u201D";

    // Lactic acid is annotation 2 and stands second when nothing is pointed at, so finding it
    // first here shows the pointer's effect. The pyruvic case below has the same order as the
    // undisturbed list.
    QMenu *menu = s.rightClick(s.pointOf("lactic"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(texts(removeEntries(menu)), (QStringList{lactic, pyruvic})) << "the one pointed at first";
    EXPECT_TRUE(static_cast<QLabel *>(removeEntries(menu).first()->defaultWidget())->text().contains("lactic acid"))
        << "shown on the entry, not only in its text";
    menu->close();
    test::settle();

    menu = s.rightClick(s.pointOf("pyruvic"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(texts(removeEntries(menu)), (QStringList{pyruvic, lactic}));
    menu->close();
    test::settle();

    // Off the marks, the list keeps its order.
    menu = s.rightClick(s.pointOf("second paragraph"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(texts(removeEntries(menu)), (QStringList{pyruvic, lactic}));
    menu->close();
    test::settle();

    // A selection inside a mark brings its entry first too, wherever the menu opens.
    QTextCursor inside = s.browser()->document()->find("lactic");
    // Sets the selection in the browser, and the wait below lets it reach the controller. An empty
    // optional compares unequal to the string, so the wait cannot end early. The menu is then
    // opened over unmarked text, which leaves the selection as the only reason for lactic to come
    // first.
    s.browser()->setTextCursor(inside);
    ASSERT_TRUE(test::waitUntil([&] { return s.view.controller().state().textSelection == QString("lactic"); }));
    menu = s.rightClick(s.pointOf("second paragraph"));
    ASSERT_NE(menu, nullptr);
    const QStringList withSelection = texts(removeEntries(menu));
    EXPECT_EQ(withSelection, (QStringList{lactic, pyruvic})) << withSelection.join(" | ").toStdString();
    menu->close();
    test::settle();
    // A fresh cursor selects nothing. Without this the old selection would also put lactic first,
    // and the last step would no longer depend on the pointer alone.
    s.browser()->setTextCursor(QTextCursor(s.browser()->document()));
    ASSERT_TRUE(test::waitUntil([&] { return !s.view.controller().state().textSelection.has_value(); }, 2000));

    // Clicking the first entry over "lactic" takes off that highlight only.
    menu = s.rightClick(s.pointOf("lactic"));
    ASSERT_NE(menu, nullptr);
    QWidget *first = removeEntries(menu).first()->defaultWidget();
    // The click goes to the entry's own widget, since that is what covers this row of the menu.
    QTest::mouseClick(first, Qt::LeftButton, {}, first->rect().center());
    ASSERT_TRUE(test::waitUntil([&] { return annotationRows(f) == 1; }));
    const QString body =
        test::await(f.db->rawQuery("SELECT body FROM xenon_data WHERE id = 100")).value(0).value("body").toString();
    // A highlight lives in two places, a row in xenon_annotation and a span in the topic's body.
    // Both have to lose number 2, while the span of number 1 stays as it was.
    EXPECT_TRUE(body.contains(R"(data-annotation="1">pyruvic acid</span>)")) << body.toStdString();
    EXPECT_FALSE(body.contains(R"(data-annotation="2")")) << body.toStdString();
}

// A long mark's entry shows the beginning of its words, cut with an ellipsis.
TEST(TopicMenu, ALongMarkIsNamedByItsFirstWords)
{
    test::ContentFixture f(R"sql(
INSERT INTO xenon_data (id, parent, title, body) VALUES
 (6, 0, 'Plant Foods', '<p>Plants</p>'),
 (100, 6, 'Kale', '<p><span class="bold" data-annotation="5">Kale is a leafy green of the cabbage family, grown for its leaves.</span></p>');
INSERT INTO xenon_annotation (id, text, type, data_id, created) VALUES
 (5, 'Kale is a leafy green of the cabbage family, grown for its leaves.', 'bold', 100, 0);
)sql");
    Shown s(f);
    // "leafy" is in the middle of the mark, yet the label starts with the mark's first word,
    // wherever the pointer is.
    QMenu *menu = s.rightClick(s.pointOf("leafy"));
    ASSERT_NE(menu, nullptr);
    // The mark has 66 characters and the label keeps 28 of them, up to "of the". Adding "cabbage"
    // would make 36, so the cut falls between two words.
    EXPECT_EQ(texts(removeEntries(menu)), QStringList{"Remove Bold: \u201CKale is a leafy green of the\u2026\u201D"});
    menu->close();
}

// A selection of 2,000 characters: the Look up entry shows its beginning, cut with an ellipsis,
// the menu stays narrow, and the search gets the whole selection.
TEST(TopicMenu, ALongSelectionIsLookedUpWholeFromANarrowEntry)
{
    QString paragraph;
    // Each sentence has 50 characters while its number has one digit and 51 with two, so the loop
    // stops after 42 sentences at 2,132 characters, enough for a selection of 2,000.
    for (int i = 0; paragraph.size() < 2100; ++i)
        paragraph += QString("Sentence %1 about leafy greens and their minerals. ").arg(i);
    test::ContentFixture f(QByteArray(R"sql(
INSERT INTO xenon_data (id, parent, title, body) VALUES (6, 0, 'Plant Foods', '<p>Plants</p>'),
 (100, 6, 'Greens', '<p>)sql") +
                           paragraph.toUtf8() + "</p>');");
    Shown s(f);
    QTextCursor cursor(s.browser()->document());
    cursor.setPosition(s.browser()->document()->find("Sentence 0").selectionStart());
    // Moving with KeepAnchor leaves the start where it was and stretches the selection. It ends
    // inside sentence 39, in the middle of "leafy", so it is not a tidy run of whole sentences.
    cursor.setPosition(cursor.position() + 2000, QTextCursor::KeepAnchor);
    s.browser()->setTextCursor(cursor);
    ASSERT_TRUE(test::waitUntil([&] { return s.view.controller().state().textSelection.has_value(); }));
    const QString selected = *s.view.controller().state().textSelection;
    ASSERT_GE(selected.size(), 2000);

    // The trailing space keeps the match to sentence 3 and not 30 to 39. The point lies within the
    // selection.
    QMenu *menu = s.rightClick(s.pointOf("Sentence 3 "));
    ASSERT_NE(menu, nullptr);
    QWidgetAction *lookUp = nullptr;
    for (QAction *action : menu->actions())
        if (auto *entry = qobject_cast<QWidgetAction *>(action); entry && entry->text().startsWith("Look up "))
            lookUp = entry;
    ASSERT_NE(lookUp, nullptr);
    // 39 characters are kept; with "minerals." there would be 49. The cut again falls after a
    // whole word.
    EXPECT_EQ(lookUp->text(), "Look up Sentence 0 about leafy greens and their\u2026");
    EXPECT_LT(menu->sizeHint().width(), 500) << "a menu, not a banner across the screen";
    QWidget *label = lookUp->defaultWidget();
    QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
    ASSERT_TRUE(test::waitUntil([&] { return f.home->state().navigationRailIndex == 1; }));
    // The query is compared with the controller's selection, without outer spaces, and not with
    // the shortened label.
    EXPECT_EQ(f.container.read(searchControllerProvider)->state().query(), selected.trimmed()) << "the whole selection";
}

// Reached with the arrow keys, the Look up and Remove entries show as the current entry, like
// the menu's own; Enter chooses the one shown.
TEST(TopicMenu, TheKeyboardShowsWhereItIsOnTheRichEntries)
{
    test::ContentFixture f(rows);
    Shown s(f);
    QTextCursor words = s.browser()->document()->find("Glucose becomes");
    s.browser()->setTextCursor(words);
    ASSERT_TRUE(test::waitUntil([&] { return s.view.controller().state().textSelection.has_value(); }));
    QMenu *menu = s.rightClick(s.pointOf("muscles"));
    ASSERT_NE(menu, nullptr);
    QWidgetAction *lookUp = nullptr;
    for (QAction *action : menu->actions())
        if (auto *entry = qobject_cast<QWidgetAction *>(action); entry && entry->text().startsWith("Look up "))
            lookUp = entry;
    ASSERT_NE(lookUp, nullptr);
    const QColor highlight = AppTheme::scheme().surfaceVariant;
    // Reads one pixel near the corner of the entry's widget, where its background shows and not
    // its words. Each call grabs the widget anew, so the colour is the current one.
    auto shownAs = [](QWidgetAction *entry) { return entry->defaultWidget()->grab().toImage().pixelColor(3, 3); };
    const QColor idle = shownAs(lookUp);
    // If the idle colour already equalled the highlight, the checks after the key presses would
    // prove nothing.
    EXPECT_NE(idle, highlight);

    // The entry's place in the menu is not assumed. The limit of 20 presses turns an entry the
    // keys cannot reach into a failed assertion instead of an endless loop.
    for (int press = 0; press < 20 && menu->activeAction() != lookUp; ++press)
        QTest::keyClick(menu, Qt::Key_Down);
    ASSERT_EQ(menu->activeAction(), lookUp) << "the keys reach the entry";
    EXPECT_EQ(shownAs(lookUp), highlight) << "and it shows";
    QTest::keyClick(menu, Qt::Key_Down);
    // Null when the entry below is an ordinary action, which the menu paints itself; then only the
    // idle colour of the entry just left is checked.
    auto *next = qobject_cast<QWidgetAction *>(menu->activeAction());
    EXPECT_EQ(shownAs(lookUp), idle) << "left, it no longer shows";
    if (next) {
        EXPECT_EQ(shownAs(next), highlight) << next->text().toStdString();
    }
    QTest::keyClick(menu, Qt::Key_Up);
    ASSERT_EQ(menu->activeAction(), lookUp);
    QTest::keyClick(menu, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return f.home->state().navigationRailIndex == 1; }));
    EXPECT_EQ(f.container.read(searchControllerProvider)->state().query(), QString("Glucose becomes"));
}

// The menu over a topic link copies the link's words, not the bare topic number behind them.
TEST(TopicMenu, CopyingALinkCopiesItsWords)
{
    test::ContentFixture f(R"sql(
INSERT INTO xenon_data (id, parent, title, body) VALUES
 (6, 0, 'Plant Foods', '<p>Plants</p>'),
 (100, 6, 'Kale', '<p>Kale is a <a href="101">leafy cabbage</a> with curly leaves.</p>'),
 (101, 6, 'Cabbage', '<p>A leafy head.</p>');
)sql");
    Shown s(f);
    QMenu *menu = s.rightClick(s.pointOf("leafy cabbage"));
    ASSERT_NE(menu, nullptr);
    QAction *copy = nullptr;
    for (QAction *action : menu->actions()) {
        // Qt's own entry is called "Copy &Link Location". The ampersand stands before "Link", so
        // the search still finds it if it is in the menu.
        EXPECT_FALSE(action->text().contains("Link Location")) << action->text().toStdString();
        if (action->text() == "Copy Link Text")
            copy = action;
    }
    ASSERT_NE(copy, nullptr);
    // Emptied first, so that text left by an earlier copy cannot satisfy the check.
    QGuiApplication::clipboard()->clear();
    // This entry has no widget of its own, so the click goes to the menu at the place where the
    // action is drawn. The clipboard is read straight afterwards, so the copy must be done within
    // the click.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(copy).center());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "leafy cabbage");
}
