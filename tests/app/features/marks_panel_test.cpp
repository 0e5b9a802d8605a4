// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/features/annotations/marks_list.h"
#include "app/features/home/home_controller.h"
#include "app/features/home/home_view.h"
#include "app/features/home/home_view_navigator_body.h"
#include "app/features/home/home_view_side_menu.h"
#include "app/features/html_view/desktop_html_view.h"
#include "app/features/marks/marks_view.h"
#include "app/features/topic/topic_controller.h"
#include "app/features/topic/topic_view.h"
#include "app/shared/views/route_stack.h"
#include "support/content_fixture.h"
#include "support/small_workspace.h"
#include "support/snackbars.h"

#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTextDocument>
#include <QTextBlock>

#include <gtest/gtest.h>

using namespace qly;

namespace {

// A long Kale page (its last paragraph far below the first screen), a short Cabbage page, and
// two marks already stored: one on Cabbage whose words an update took out of the body, and one
// on a topic that has left the encyclopedia.
QString longKale()
{
    QString body;
    for (int i = 0; i < 160; ++i)
        body += QStringLiteral("<p>Paragraph %1 on the leaves of the plant.</p>").arg(i);
    return body + "<p>Kale holds calcium in its leaves.</p>";
}

QByteArray rows()
{
    return ("INSERT INTO xenon_data (id, parent, title, body) VALUES (6, 0, 'Plant Foods', '<p>Plants</p>'), "
            "(100, 6, 'Kale', '" +
            longKale() +
            "'), (101, 6, 'Cabbage', '<p>A leafy head.</p>');\n"
            "INSERT INTO xenon_annotation (id, text, type, data_id, created) VALUES "
            "(7, 'a dense head', 'highlight', 101, 1700000000000), (8, 'gone words', 'bold', 4040, 1700000000001);\n")
        .toUtf8();
}

QString storedBody(test::ContentFixture &f, qint64 id)
{
    return test::await(f.db->rawQuery("SELECT body FROM xenon_data WHERE id = ?", QVariantList() << id))
        .value(0)
        .value("body")
        .toString();
}

QList<qint64> markIds(test::ContentFixture &f)
{
    QList<qint64> ids;
    for (const DbRow &row : test::await(f.db->rawQuery("SELECT id FROM xenon_annotation ORDER BY id")))
        ids << row.value("id").toLongLong();
    return ids;
}

// The workspace, with the panel of marks opened by clicks.
struct Screen : test::SmallWorkspace {
    Screen() : SmallWorkspace(rows()) {}
    // Opens the Notes entry of the side menu with a click, then its Marks tab with another.
    MarksView *openMarks()
    {
        RailDestination *notes = view->sideMenu()->destination(4);
        QTest::mouseClick(notes, Qt::LeftButton, {}, notes->rect().center());
        test::finishAnimations(listener);
        auto *panel = view->findChild<NotesAndMarksPanel *>();
        if (!panel)
            return nullptr;
        QTest::mouseClick(panel->tabs(), Qt::LeftButton, {}, panel->tabs()->tabRect(1).center());
        return panel->marks();
    }
};

void clickRow(MarksView *marks, int row)
{
    QListView *list = marks->list();
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center() - QPoint(rect.width() / 4, 0));
}

} // namespace

TEST(MarksPanel, ListsEveryMarkByTopicAndOpensANewOneAtItsPlace)
{
    Screen s;
    QStringList snackbars;
    Subscription told = test::recordSnackbars(s.f.container, snackbars);
    s.f.home->openTopic(100);
    ASSERT_TRUE(test::waitUntil([&] { return s.shownTopic() != nullptr; }));
    TopicView *kale = s.shownTopic();
    PageBrowser *browser = kale->htmlView()->page()->browser();

    // A new highlight on the last paragraph, from the page's context menu.
    browser->setTextCursor(browser->document()->find("calcium"));
    ASSERT_TRUE(test::waitUntil([&] { return kale->controller().state().textSelection.has_value(); }));
    QMenu menu;
    kale->addTopicEntries(&menu);
    QAction *highlight = nullptr;
    for (QAction *action : menu.actions())
        if (action->text() == "Highlight")
            highlight = action;
    ASSERT_NE(highlight, nullptr);
    highlight->trigger();
    ASSERT_TRUE(test::waitUntil([&] { return storedBody(s.f, 100).contains("data-annotation=\"9\""); }));
    ASSERT_TRUE(test::waitUntil([&] { return kale->htmlView()->page()->renderedHtml().contains("mark-9"); }));

    // The reader goes back to the top, then to the list of marks.
    browser->verticalScrollBar()->setValue(0);
    MarksView *marks = s.openMarks();
    ASSERT_NE(marks, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return marks->rowTexts().size() == 3; }));
    EXPECT_EQ(marks->rowTexts(), (QStringList{"a dense head", "calcium", "gone words"}))
        << "by topic title, the gone topic last";
    EXPECT_EQ(marks->secondLines(),
              (QStringList{"Highlight \u00b7 Cabbage \u2014 no longer in the page", "Highlight \u00b7 Kale",
                           "Bold \u00b7 topic no longer in the encyclopedia"}));
    test::settle(10);
    EXPECT_TRUE(s.listener->grab().save(test::screenshotPath("marks_panel.png")));

    // A click on the new mark's row opens its page scrolled to it.
    clickRow(marks, 1);
    ASSERT_TRUE(test::waitUntil([&] { return browser->verticalScrollBar()->value() > 0; }));
    const QTextCursor calcium = browser->document()->find("calcium");
    QTextCursor at(browser->document());
    at.setPosition(calcium.selectionStart());
    const QRect place = browser->cursorRect(at);
    EXPECT_TRUE(browser->viewport()->rect().contains(place.center())) << "the mark is on screen";

    // The mark whose topic is gone opens nothing and says why.
    clickRow(marks, 2);
    ASSERT_TRUE(test::waitUntil([&] { return !snackbars.isEmpty(); }));
    EXPECT_TRUE(snackbars.last().contains("no longer in the encyclopedia"));
}

TEST(MarksPanel, AMarkTakenOffFromTheListLeavesItsPageAndItsRow)
{
    Screen s;
    s.f.home->openTopic(100);
    ASSERT_TRUE(test::waitUntil([&] { return s.shownTopic() != nullptr; }));
    TopicView *kale = s.shownTopic();
    PageBrowser *browser = kale->htmlView()->page()->browser();
    const QString before = storedBody(s.f, 100);
    browser->setTextCursor(browser->document()->find("Paragraph 3 on"));
    ASSERT_TRUE(test::waitUntil([&] { return kale->controller().state().textSelection.has_value(); }));
    kale->controller().annotate(Annotation{std::nullopt, "Paragraph 3 on", AnnotationType::underline, 100,
                                           QDateTime::fromMSecsSinceEpoch(1700000000002)});
    ASSERT_TRUE(test::waitUntil([&] { return storedBody(s.f, 100).contains("data-annotation=\"9\""); }));

    MarksView *marks = s.openMarks();
    ASSERT_NE(marks, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return marks->rowTexts().size() == 3; }));

    // Delete on the current row takes off the unplaced Cabbage mark: only its row was left.
    marks->list()->setFocus();
    marks->list()->setCurrentIndex(marks->list()->model()->index(0, 0));
    QTest::keyClick(marks->list(), Qt::Key_Delete);
    ASSERT_TRUE(test::waitUntil([&] { return marks->rowTexts().size() == 2; }));
    EXPECT_EQ(markIds(s.f), (QList<qint64>{8, 9}));
    EXPECT_EQ(storedBody(s.f, 101), "<p>A leafy head.</p>");

    // The delete icon of the Kale mark: the body is as before, and the open page follows.
    QTest::mouseClick(marks->list()->viewport(), Qt::LeftButton, {}, marks->deleteIconRect(0).center());
    ASSERT_TRUE(test::waitUntil([&] { return marks->rowTexts() == QStringList{"gone words"}; }));
    EXPECT_EQ(storedBody(s.f, 100), before);
    EXPECT_EQ(markIds(s.f), (QList<qint64>{8}));
    ASSERT_TRUE(test::waitUntil([&] { return !kale->htmlView()->page()->renderedHtml().contains("mark-9"); }))
        << "the page showing the topic drops the mark";
    EXPECT_TRUE(test::waitUntil(
        [&] { return kale->controller().state().annotations && kale->controller().state().annotations->isEmpty(); }));
}

TEST(MarksPanel, TheListReadsTheKindTopicAndPlaceOfEachMark)
{
    test::ContentFixture f(
        rows() +
        "INSERT INTO xenon_annotation (id, text, type, data_id, created) VALUES "
        "(20, 'odd', 'sparkle', 100, 1), (21, 'leafy', 'italic', 101, 2);\n"
        "UPDATE xenon_data SET body = '<p>A <span class=\"italic\" data-annotation=\"21\">leafy</span> head.</p>' WHERE id = 101;\n");
    const QList<MarkEntry> entries = test::await(readAllMarks(f.db));
    QStringList shown;
    for (const MarkEntry &entry : entries)
        shown << QString::number(*entry.annotation.id) + " " + MarksView::secondLine(entry);
    EXPECT_EQ(shown, (QStringList{"21 Italic \u00b7 Cabbage", "7 Highlight \u00b7 Cabbage \u2014 no longer in the page",
                                  "8 Bold \u00b7 topic no longer in the encyclopedia"}))
        << "each topic's marks in the order they were made; a row of a kind no stored value names is left out";
}
