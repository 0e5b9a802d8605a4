// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/features/annotations/annotation.h"
#include "app/features/annotations/mark_keeper.h"
#include "app/features/home/home_view.h"
#include "app/features/home/home_view_navigator_body.h"
#include "app/features/home/home_view_side_bar.h"
#include "app/features/home/home_view_side_menu.h"
#include "app/features/html_view/desktop_html_view.h"
#include "app/features/topic/topic_controller.h"
#include "app/features/topic/topic_view.h"
#include "app/features/updates/updates_controller.h"
#include "app/shared/services/api_client.h"
#include "app/shared/services/device_service.h"
#include "app/utils/event_bus.h"
#include "app/utils/text_marks.h"
#include "publisher_server/publisher.h"
#include "support/screen_actions.h"
#include "support/scripted_server.h"
#include "support/snackbars.h"
#include "support/workspace_screen.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

using namespace qly;

namespace {

// The id of the topic that the shipped-workspace tests open and read, and that the updates of the
// two-update test rewrite. The title below goes word for word into an expected snackbar, so the
// two constants must describe the same stored topic.
constexpr qint64 glycolysis = 30279;
const QString glycolysisTitle = "Glycolysis - Metabolic Pathway";

// A coroutine because the client takes the device as a function it can await, not as a ready
// value. The answer is fixed, so the tests do not depend on the machine they run on.
QCoro::Task<Device> device()
{
    co_return Device{"machine-1", "test", OS::linux};
}

std::shared_ptr<ApiClient> clientOf(quint16 port)
{
    return std::make_shared<ApiClient>(QUrl(QString("http://127.0.0.1:%1/api/").arg(port)), device);
}

// Turns text into an SQL string literal by doubling its single quotes, so "it's" becomes 'it''s'.
// The topic bodies are pasted into statement text here, not bound, and one bare quote would end
// the literal early. The replacing works on a copy, since replace() changes the string it is
// called on.
QString sqlText(const QString &text)
{
    return "'" + QString(text).replace("'", "''") + "'";
}

using test::downloadReply;

QString storedBody(std::shared_ptr<LocalDbSqliteImpl> db, qint64 id)
{
    // With no such row, value(0) yields a default row and the result is an empty string, so a
    // missing topic and an empty body read alike.
    return test::await(db->rawQuery("SELECT body FROM xenon_data WHERE id = ?", QVariantList() << id))
        .value(0)
        .value("body")
        .toString();
}

QStringList annotationRows(std::shared_ptr<LocalDbSqliteImpl> db)
{
    // Turns each row into one line of compact JSON, so two snapshots of the table can be compared
    // as plain lists and a failure prints readably. The order by id keeps the lists comparable.
    // The creation time is not selected, so these comparisons do not cover it.
    QStringList rows;
    for (const DbRow &row :
         test::await(db->rawQuery("SELECT id, text, type, data_id FROM xenon_annotation ORDER BY id")))
        rows << QJsonDocument(QJsonObject::fromVariantMap(row)).toJson(QJsonDocument::Compact);
    return rows;
}

// The snackbars the reader sees, in order.
struct Told {
    // The recorder gets a reference to the list, so the list has to be declared before the
    // subscription: members are built in order of declaration and destroyed in reverse, and the
    // list is there for as long as the subscription is.
    explicit Told(ProviderContainer &container) : m_sub(test::recordSnackbars(container, snackbars)) {}
    QStringList snackbars;

private:
    Subscription m_sub;
};

TopicView *shownTopic(HomeView *home, qint64 id)
{
    // Meant to be polled: it gives null while another kind of page is in front, while the tab
    // shows another topic, or while the page has no rendered text yet. A view that comes back is
    // therefore ready for searching and clicking.
    auto *tabPage = qobject_cast<TopicTabPage *>(home->body()->pages()->currentWidget());
    TopicView *view = tabPage ? tabPage->currentTopicView() : nullptr;
    if (!view || view->controller().topicId() != id || !view->htmlView() ||
        view->htmlView()->page()->renderedHtml().isEmpty())
        return nullptr;
    return view;
}

QStringList menuLabels(TopicView *view)
{
    // A new menu is filled on each call, so the labels show the topic's marks as they are now, and
    // a caller can poll this until an entry comes or goes.
    QMenu menu;
    view->addTopicEntries(&menu);
    QStringList labels;
    for (QAction *action : menu.actions())
        if (!action->isSeparator())
            labels << action->text();
    return labels;
}

// Drags the mouse over the `occurrence`-th (from 0) appearance of `words` on the page, as a reader
// selects them, and waits until the topic holds that selection.
bool dragOver(TopicView *view, const QString &words, int occurrence)
{
    PageBrowser *browser = view->htmlView()->page()->browser();
    QTextDocument *document = browser->document();
    // Each further search starts from the previous find, so occurrence 1 means one extra step and
    // the second appearance. The match is by letter case: "Pyruvic" at the start of a sentence is
    // not counted when "pyruvic" is asked for.
    QTextCursor found = document->find(words, 0, QTextDocument::FindCaseSensitively);
    for (int i = 0; i < occurrence && !found.isNull(); ++i)
        found = document->find(words, found, QTextDocument::FindCaseSensitively);
    if (found.isNull())
        return false;
    QTextCursor at(document);
    at.setPosition(found.selectionEnd());
    // The scrolling has to come before the rectangles below are taken: cursorRect() answers in
    // viewport coordinates, and those change when the page scrolls. Setting a bare cursor also
    // drops the selection left by an earlier drag.
    browser->setTextCursor(at);
    browser->ensureCursorVisible();
    at.setPosition(found.selectionStart());
    const QRect start = browser->cursorRect(at);
    at.setPosition(found.selectionEnd());
    const QRect end = browser->cursorRect(at);
    QWidget *viewport = browser->viewport();
    // The press lands one pixel to the right of the first letter's edge and the release on the
    // edge after the last letter, both at mid-height of their lines, so the drag takes in just
    // these words.
    const QPoint from(start.left() + 1, start.center().y());
    const QPoint to(end.left(), end.center().y());
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // A drag is a press, moves with the button held, and a release. The selection grows with the
    // moves, so a press and a release alone would not imitate it.
    QTest::mouseMove(viewport, QPoint((from.x() + to.x()) / 2, to.y()));
    QTest::mouseMove(viewport, to);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    // The selection must reach the topic's state, because the callers go on to choose a menu entry
    // that acts on it. Comparing with the exact words also catches a drag that took a letter too
    // many or too few.
    return test::waitUntil([&] { return view->controller().state().textSelection == words; });
}

// Marks the words through the context menu's entry and waits until the mark is stored and shown.
bool mark(TopicView *view, std::shared_ptr<LocalDbSqliteImpl> db, const QString &words, int occurrence,
          const QString &entry)
{
    if (!dragOver(view, words, occurrence))
        return false;
    // Both snapshots must be taken before the entry is chosen. The waits below look for a
    // difference from them, and a snapshot that already held the mark would make them run out.
    const QString before = storedBody(db, view->controller().topicId());
    const QString shown = view->htmlView()->page()->renderedHtml();
    if (!test::chooseTopicEntry(view, entry))
        return false;
    // The stored body is waited for first and the page second. A caller that gets true can read
    // the database and the screen at once, without a wait of its own.
    return test::waitUntil([&] { return storedBody(db, view->controller().topicId()) != before; }) &&
           test::waitUntil([&] { return view->htmlView()->page()->renderedHtml() != shown; });
}

// The drawn text of the page in the highlight's yellow, block by block.
QStringList highlightedOnScreen(TopicView *view)
{
    // Checks what is drawn, not what the HTML says. The yellow fragments of a block are joined, so
    // a highlight split into several fragments counts as one entry, and so would two highlights in
    // the same paragraph. An entry is up to 40 characters of the block, a colon and the yellow
    // text.
    QStringList runs;
    QTextDocument *document = view->htmlView()->page()->browser()->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QString run;
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().background().color() == QColor(255, 255, 0))
                run += it.fragment().text();
        if (!run.isEmpty())
            runs << block.text().trimmed().left(40) + ": " + run;
    }
    return runs;
}

// The text the stored body shows around each mark: "before[marked]after".
std::string aroundMark(const QString &body, qint64 id, int reach = 20)
{
    // The text and the ranges come from the same parsed body, so the offsets fit the text. A mark
    // in several elements, as across a link, is shown as one range from its start to its end.
    HtmlDocument document = HtmlDocument::parse(body);
    const QString stream = textStreamOf(*document.body()).text;
    const auto ranges = rangesOfValues(*document.body(), "data-annotation");
    const auto range = ranges.value(QString::number(id), {-1, -1});
    if (range.first < 0)
        return "not in the body";
    // Near the start of the body both the position and the length are cut. For a mark at offset 5
    // with a reach of 20, the text before it starts at 0 and is 5 long. Without the second limit
    // it would be 20 long and run on into the mark.
    return (stream.mid(std::max<qsizetype>(0, range.first - reach), std::min<qsizetype>(reach, range.first)) + "[" +
            stream.mid(range.first, range.second - range.first) + "]" + stream.mid(range.second, reach))
        .toStdString();
}

} // namespace

// The words of a mark, looked for in a new body: where they moved, which repeat is theirs, and
// when they are gone.
TEST(MarksThroughUpdates, AMarkIsFoundAgainByItsWordsAndWhatStandsAroundThem)
{
    // The expected bodies are compared character by character, so these opening tags fix the form
    // of a carried element too: its class, then its annotation id.
    const QString span1 = R"(<span class="highlight" data-annotation="1">)";
    const QString bold2 = R"(<span class="bold" data-annotation="2">)";
    // An empty `carried` covers three outcomes, told apart by the lists: the words are gone
    // (lost), the new body already has the mark (kept), or the old body never had it (in neither).
    // In the "acid" case the marked word stands at offset 14 of the old text. In the new text one
    // repeat is at 17 and the right one at 49, so going by the nearest place would pick the wrong
    // word.
    struct Case {
        const char *name;
        QString oldBody;
        QString newBody;
        std::optional<QString> carried; // the new body as stored afterwards; nothing when left as it came
        QList<qint64> kept, lost;
    } cases[] = {
        {"text added before the mark",
         "<p>Kale is " + span1 + "rich</span> in iron.</p>",
         "<p>Curly kale, the winter green, is rich in iron and calcium.</p>",
         "<p>Curly kale, the winter green, is " + span1 + "rich</span> in iron and calcium.</p>",
         {1},
         {}},
        {"the second of two repeats stays the second, with a third put before both",
         "<p>Iron in kale.</p><p>Spinach holds " + span1 + "iron</span> too.</p>",
         "<p>Iron matters.</p><p>Iron in kale.</p><p>Spinach holds iron too.</p>",
         "<p>Iron matters.</p><p>Iron in kale.</p><p>Spinach holds " + span1 + "iron</span> too.</p>",
         {1},
         {}},
        {"the repeat whose surroundings changed least, though another moved nearer the old place",
         "<p>Pyruvic acid: " + span1 + "acid</span> of fruit.</p><p>Lactic acid.</p>",
         "<p>Lactic acid, the acid of sour milk.</p><p>Pyruvic acid: acid of fruit.</p>",
         "<p>Lactic acid, the acid of sour milk.</p><p>Pyruvic acid: " + span1 + "acid</span> of fruit.</p>",
         {1},
         {}},
        {"white space inside the words refolded",
         "<p>" + span1 + "vitamin K and folate</span></p>",
         "<p>vitamin\n   K and&nbsp;folate</p>",
         "<p>" + span1 + "vitamin\n   K and&nbsp;folate</span></p>",
         {1},
         {}},
        {"words across a link and a paragraph, the element kept as it was",
         R"(<p>A <a href="101">)" + bold2 + "cabbage</span></a>" + bold2 + " leaf.</span></p><p>" + bold2 +
             "Green</span> it is.</p>",
         R"(<p>Now a <a href="101">cabbage</a> leaf.</p><p>Green it is.</p>)",
         R"(<p>Now a <a href="101">)" + bold2 + "cabbage</span></a>" + bold2 + " leaf.</span></p><p>" + bold2 +
             "Green</span> it is.</p>",
         {2},
         {}},
        {"words the correction took out",
         "<p>Kale is " + span1 + "rich</span> in iron.</p>",
         "<p>Kale holds iron.</p>",
         std::nullopt,
         {},
         {1}},
        {"a change of letter case is a change of words",
         "<p>" + span1 + "Kale</span> is green.</p>",
         "<p>KALE is green.</p>",
         std::nullopt,
         {},
         {1}},
        {"a body that still carries the mark (a statement edited it in place)",
         "<p>Kale is " + span1 + "rich</span> in iron.</p>",
         "<p>Kale is " + span1 + "rich</span> in iron and zinc.</p>",
         std::nullopt,
         {1},
         {}},
        {"a row whose mark was not in the old body either",
         "<p>Kale is rich.</p>",
         "<p>Kale is rich in iron.</p>",
         std::nullopt,
         {},
         {}},
        {"one kept and one lost, nested as they were",
         "<p>" + span1 + "Kale " + bold2 + "greens</span></span> are " +
             R"(<span class="italic" data-annotation="3">)" + "bitter</span>.</p>",
         "<p>Kale greens are sweet.</p>",
         "<p>" + span1 + "Kale " + bold2 + "greens</span></span> are sweet.</p>",
         {1, 2},
         {3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The same three ids go into each case, though most of the old bodies carry fewer marks.
        // An id with no element in the old body must turn up in neither list, so a case with mark
        // 1 alone expects nothing about 2 and 3.
        const CarriedMarks carried = carryMarks(c.oldBody, c.newBody, {1, 2, 3});
        EXPECT_EQ(carried.body, c.carried);
        EXPECT_EQ(carried.kept, c.kept);
        EXPECT_EQ(carried.lost, c.lost);
    }
}

// The shipped update corrects Glycolysis under a highlight made with the mouse and the context
// menu: after "Download Updates" the highlight is in the stored corrected text and on screen.
TEST(MarksThroughUpdates, AHighlightOnTheShippedTopicOutlivesTheShippedCorrection)
{
    // Declared before the server, whose feedback file lies in this directory, so the directory is
    // removed only after the server is gone.
    QTemporaryDir serverDir;
    publisher::PublisherServer server{
        publisher::readUpdateSet(test::buildAssetDirectory() + "/../publisher/updates.json"),
        serverDir.filePath("feedback.jsonl")};
    // Port 0 leaves the choice of a free port to the system. The real number is needed before the
    // workspace is built, because the client that replaces the default one has it in its address.
    const quint16 port = server.start(0);
    ASSERT_NE(port, 0);
    test::ShippedWorkspace c({1280, 800}, {baseApiClientProvider.overrideWithValue(clientOf(port))});
    Told told(c.container);
    c.home->openTopic(glycolysis);
    TopicView *view = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (view = shownTopic(c.view, glycolysis)) != nullptr; }));

    // "pyruvic" stands twice in lower case; the reader highlights the second.
    ASSERT_TRUE(mark(view, c.db, "pyruvic", 1, "Highlight"));
    // The row is kept for comparison after the update, which may change the body around the mark
    // but not the reader's own record of it.
    const QStringList rowsBefore = annotationRows(c.db);
    ASSERT_EQ(rowsBefore.size(), 1);
    EXPECT_EQ(aroundMark(storedBody(c.db, glycolysis), 1), "reactions to either [pyruvic] acid or lactic acid");

    RailDestination *updates = c.view->sideMenu()->destination(5);
    QTest::mouseClick(updates, Qt::LeftButton);
    // The panel slides in after the click. The animations are run to their end before the button
    // is looked up and clicked.
    test::finishAnimations(&c.routeStack);
    auto *button = c.view->sideBar()->panel()->findChild<QPushButton *>();
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(
        test::waitUntil([&] { return told.snackbars.contains("Updates have been downloaded successfully"); }, 20000));

    // Read only after the success message, which is the sign that the download has been applied.
    const QString body = storedBody(c.db, glycolysis);
    EXPECT_TRUE(body.contains("Corrected edition")) << "the correction is there";
    EXPECT_EQ(aroundMark(body, 1), "reactions to either [pyruvic] acid or lactic acid")
        << "and the highlight on the same word";
    EXPECT_EQ(annotationRows(c.db), rowsBefore);
    // The open tab follows: the corrected text with the highlight drawn.
    PageBrowser *browser = view->htmlView()->page()->browser();
    // The text and the highlight are waited for separately, since the corrected page may be shown
    // before the mark is drawn on it.
    ASSERT_TRUE(test::waitUntil([&] { return browser->toPlainText().contains("Corrected edition"); }));
    ASSERT_TRUE(test::waitUntil([&] { return !highlightedOnScreen(view).isEmpty(); }));
    EXPECT_EQ(highlightedOnScreen(view).size(), 1) << highlightedOnScreen(view).join("|").toStdString();
    EXPECT_TRUE(highlightedOnScreen(view).value(0).endsWith(": pyruvic"))
        << highlightedOnScreen(view).join("|").toStdString();
    // The start of the paragraph tells which "pyruvic" is yellow. The word alone would also match
    // a highlight that had moved to another paragraph.
    EXPECT_TRUE(highlightedOnScreen(view).value(0).contains("Glycolysis: A metabolic process"));
    // Gives a late snackbar time to arrive. Without the pause, the exact comparison below could
    // pass before a notice of a lost mark had come.
    test::settle();
    EXPECT_EQ(told.snackbars, QStringList{"Updates have been downloaded successfully"}) << "nothing was lost";
    EXPECT_TRUE(menuLabels(view).contains("Remove Highlight: \u201Cpyruvic\u201D"));
}

// Marks made before and after corrections of their topic, through two updates of the
// publisher's: each mark follows its words, one whose words went is still listed, and the reader
// hears of it once.
TEST(MarksThroughUpdates, MarksFollowTheirWordsThroughTwoUpdatesAndALostOneStaysListed)
{
    test::ScriptedServer server;
    const quint16 port = server.start();
    test::ShippedWorkspace c({1280, 800}, {baseApiClientProvider.overrideWithValue(clientOf(port))});
    Told told(c.container);
    // Taken before any mark is made, so the corrections built from it contain no annotation
    // elements, like text from a publisher. A body read later would bring the marks along and
    // leave nothing to be found again.
    const QString shipped = storedBody(c.db, glycolysis);
    const QString atpStep =
        QRegularExpression(
            R"(<p class="zmrbullet1"><span class="bullet_green">&nbsp;</span><b>Adenosine Triphosphate</b>.*?</p>)")
            .match(shipped)
            .captured(0);
    // If the pattern found nothing, the first correction would leave the step in place and the
    // second mark would not be lost, so the test stops here.
    ASSERT_FALSE(atpStep.isEmpty());
    c.home->openTopic(glycolysis);
    TopicView *view = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (view = shownTopic(c.view, glycolysis)) != nullptr; }));

    // The number after each of these lines is the id the mark gets, which the later checks rely
    // on. Changing the order of the three calls changes which mark each check looks at.
    ASSERT_TRUE(mark(view, c.db, "pyruvic", 1, "Highlight"));               // 1
    ASSERT_TRUE(mark(view, c.db, "Adenosine Triphosphate", 0, "Bold"));     // 2
    ASSERT_TRUE(mark(view, c.db, "lactic acid and releases", 0, "Italic")); // 3
    ASSERT_EQ(annotationRows(c.db).size(), 3);

    // The first correction: a new sentence with the word before both, the ATP step gone, a line
    // broken inside the italic words.
    const QString first = "<p>Every cell makes pyruvic acid from sugar.</p>" +
                          QString(shipped).remove(atpStep).replace("lactic acid and releases",
                                                                   "lactic acid and\n  releases");
    // Serves one correction and applies it. The key is both the update's key and the text awaited
    // on the page, so the body passed in has to contain it. The snackbars are cleared first, so
    // the checks after a call see the messages of that update alone.
    auto update = [&](const QString &key, const QString &body) {
        told.snackbars.clear();
        server.bodies["/api/updates/download/"] = downloadReply(
            key, {QString("UPDATE xenon_data SET body = %1 WHERE id = %2").arg(sqlText(body)).arg(glycolysis)});
        test::await(c.container.read(updatesControllerProvider)->downloadUpdates());
        test::settle();
        return test::waitUntil([&] { return view->htmlView()->page()->browser()->toPlainText().contains(key); });
    };
    ASSERT_TRUE(update("k1", first + "<p>Edition k1.</p>"));
    QString body = storedBody(c.db, glycolysis);
    // The new first sentence adds a "pyruvic" ahead of the marked one, so counting from the top
    // would now point at the wrong word. The twenty characters on either side show that the mark
    // stayed with its old surroundings.
    EXPECT_EQ(aroundMark(body, 1), "reactions to either [pyruvic] acid or lactic acid");
    EXPECT_EQ(aroundMark(body, 2), "not in the body");
    EXPECT_EQ(aroundMark(body, 3), "her pyruvic acid or [lactic acid and\n  releases] energy for the body");
    EXPECT_EQ(annotationRows(c.db).size(), 3) << "nothing of the reader's is deleted";
    // One mark of three is lost, and the notice comes after the success message as a separate
    // snackbar.
    EXPECT_EQ(told.snackbars,
              (QStringList{"Updates have been downloaded successfully",
                           "1 of your marks on " + glycolysisTitle + " no longer matches the corrected text"}));
    ASSERT_TRUE(test::waitUntil([&] { return highlightedOnScreen(view).size() == 1; }));
    EXPECT_TRUE(highlightedOnScreen(view).first().endsWith(": pyruvic"));
    // The labels come from the words kept with each mark, not from the body: the italic entry has
    // a plain space where the corrected text now has a line break. A lost mark still has an entry,
    // with a remark added, so the reader can remove it.
    const QStringList entries = menuLabels(view);
    EXPECT_TRUE(entries.contains("Remove Highlight: \u201Cpyruvic\u201D"));
    EXPECT_TRUE(
        entries.contains("Remove Bold: \u201CAdenosine Triphosphate\u201D (its text is no longer in the topic)"));
    EXPECT_TRUE(entries.contains("Remove Italic: \u201Clactic acid and releases\u201D"));

    // A mark made on the corrected text: "sugar" of the new sentence, which stands further on too.
    ASSERT_TRUE(mark(view, c.db, "sugar", 0, "Underline")); // 4
    // Nothing stands between "sugar." and "Glycolysis" because the text stream puts no separator
    // between paragraphs.
    EXPECT_EQ(aroundMark(storedBody(c.db, glycolysis), 4), "s pyruvic acid from [sugar].Glycolysis splits g");

    // The second correction puts one more "sugar" and one more "pyruvic" before everything.
    ASSERT_TRUE(update("k2", "<p>Of sugar: pyruvic acid.</p>" + first + "<p>Edition k2.</p>"));
    body = storedBody(c.db, glycolysis);
    EXPECT_EQ(aroundMark(body, 1), "reactions to either [pyruvic] acid or lactic acid");
    EXPECT_EQ(aroundMark(body, 3), "her pyruvic acid or [lactic acid and\n  releases] energy for the body");
    EXPECT_EQ(aroundMark(body, 4), "s pyruvic acid from [sugar].Glycolysis splits g");
    EXPECT_EQ(told.snackbars, QStringList{"Updates have been downloaded successfully"})
        << "the lost mark is told of once";
    EXPECT_EQ(annotationRows(c.db).size(), 4);

    // The lost mark comes off by its entry; the text stays as the publisher wrote it.
    ASSERT_TRUE(test::chooseTopicEntry(
        view, "Remove Bold: \u201CAdenosine Triphosphate\u201D (its text is no longer in the topic)"));
    // Removing a lost mark deletes its row and nothing else: no element of it is left in the body,
    // so the stored text must come out identical.
    ASSERT_TRUE(test::waitUntil([&] { return annotationRows(c.db).size() == 3; }));
    EXPECT_EQ(storedBody(c.db, glycolysis), body);
    ASSERT_TRUE(test::waitUntil([&] {
        return !menuLabels(view).contains(
            "Remove Bold: \u201CAdenosine Triphosphate\u201D (its text is no longer in the topic)");
    }));
}

namespace {

// The annotation ids in these elements match the rows inserted by markedRows(): two highlights and
// one bold mark on Kale, one highlight on Chard. The counts in the expected notices follow from
// this.
const QString kale =
    R"(<p>Kale is <span class="highlight" data-annotation="1">rich</span> in )"
    R"(<span class="highlight" data-annotation="2">iron</span> and <span class="bold" data-annotation="3">calcium</span>.</p>)";
const QString chard = R"(<p>Chard has <span class="highlight" data-annotation="4">red stems</span>.</p>)";

QByteArray markedRows()
{
    // The last two statements set the update key whether or not the table already has one: the
    // first changes an existing row, the second adds a row if there is none. The failing case
    // relies on starting from 'k0'.
    return ("INSERT INTO xenon_data (id, parent, title, body) VALUES (6, 0, 'Plant Foods', '<p>Plants</p>'), "
            "(100, 6, 'Kale', " +
            sqlText(kale) + "), (101, 6, 'Chard', " + sqlText(chard) +
            ");"
            "INSERT INTO xenon_annotation (id, text, type, data_id, created) VALUES "
            "(1, 'rich', 'highlight', 100, 0), (2, 'iron', 'highlight', 100, 0), (3, 'calcium', 'bold', 100, 0), "
            "(4, 'red stems', 'highlight', 101, 0);"
            "UPDATE xenon_config SET val = 'k0' WHERE key = 'updatekey';"
            "INSERT INTO xenon_config (key, val) SELECT 'updatekey', 'k0' WHERE NOT EXISTS "
            "(SELECT 1 FROM xenon_config WHERE key = 'updatekey');")
        .toUtf8();
}

} // namespace

// What the reader is told, exactly, and an update whose marks cannot be put back is not applied.
TEST(MarksThroughUpdates, TheReaderIsToldExactlyWhatWasLostAndAFailedReplacingKeepsEverything)
{
    struct Case {
        const char *name;
        QStringList statements;
        // The wording depends on what was lost. "Your highlight" is for a topic's sole mark, "1 of
        // your highlights" for one among several, and "marks" for mixed kinds. Losses on two
        // topics are added up in a single notice, here 3 + 1 = 4. A renamed topic goes by its new
        // title, a removed one by the title it had.
        QStringList notices; // after the success message; empty: a failed update's one message
        QString failure = {};
        // Zero keeps the default bound. In the last case the new body is 942 bytes and fits into
        // 1024, but the elements of the three marks add 51 + 51 + 46 = 148, which makes 1090. The
        // correction would pass by itself and fails only because of the marks.
        qint64 limit = 0; // the value bound of the update, when it matters
    } cases[] = {
        {"every mark kept",
         {"UPDATE xenon_data SET body = '<p>Curly kale is rich in iron and calcium.</p>' WHERE id = 100"},
         {}},
        {"one highlight of two lost",
         {"UPDATE xenon_data SET body = '<p>Kale is rich in calcium.</p>' WHERE id = 100"},
         {"1 of your highlights on Kale no longer matches the corrected text"}},
        {"two highlights lost",
         {"UPDATE xenon_data SET body = '<p>Kale has calcium.</p>' WHERE id = 100"},
         {"2 of your highlights on Kale no longer match the corrected text"}},
        {"a highlight and a bold mark lost",
         {"UPDATE xenon_data SET body = '<p>Kale has iron.</p>' WHERE id = 100"},
         {"2 of your marks on Kale no longer match the corrected text"}},
        {"the only mark on a renamed topic",
         {"UPDATE xenon_data SET title = 'Swiss Chard', body = '<p>Chard has green stems.</p>' WHERE id = 101"},
         {"Your highlight on Swiss Chard no longer matches the corrected text"}},
        {"marks on two topics",
         {"UPDATE xenon_data SET body = '<p>Kale.</p>' WHERE id = 100",
          "UPDATE xenon_data SET body = '<p>Chard.</p>' WHERE id = 101"},
         {"4 of your marks on 2 topics no longer match the corrected text"}},
        {"a removed topic",
         {"DELETE FROM xenon_data WHERE id = 101"},
         {"The update removed Chard, with your highlight on it"}},
        {"marks that would make the body larger than an update may",
         {"UPDATE xenon_data SET body = '<p>Kale is rich in iron and calcium, " + QString(900, 'x') +
          ".</p>' WHERE id = 100"},
         {},
         "The update could not keep your marks",
         1024},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Server, database and recorder are new for each case, so an update applied in one cannot
        // change the counts in the next.
        test::ScriptedServer server;
        const quint16 port = server.start();
        UpdateLimits limits;
        if (c.limit)
            limits.valueBytes = c.limit;
        // The service is replaced only to give it the case's limits; its other parts still come
        // from the container, including the client for this server. The limits are captured by
        // value, as the function runs later, when the provider is first read.
        test::ContentFixture f(markedRows(), {baseApiClientProvider.overrideWithValue(clientOf(port)),
                                              updatesServiceProvider.overrideWith([limits](Ref &ref) {
                                                  return std::make_shared<UpdatesServiceImpl>(
                                                      ref.watch(baseApiClientProvider), ref.watch(localDbProvider),
                                                      ref.read(eventBusProvider), limits);
                                              })});
        Told told(f.container);
        const QStringList rows = annotationRows(f.db);
        server.bodies["/api/updates/download/"] = downloadReply("k1", c.statements);
        auto updates = f.container.read(updatesControllerProvider);
        const QString key = [&] {
            return test::await(f.db->rawQuery("SELECT val FROM xenon_config WHERE key = 'updatekey'"))
                .value(0)
                .value("val")
                .toString();
        }();
        if (!c.failure.isEmpty()) {
            // A failed update shows itself twice: the call throws, and the reader gets one
            // message. The body still has its old marks, and the update key is still the old one,
            // so nothing of the update has been recorded as taken.
            EXPECT_ANY_THROW(test::await(updates->downloadUpdates()));
            test::settle();
            ASSERT_EQ(told.snackbars.size(), 1);
            EXPECT_TRUE(told.snackbars.first().startsWith(c.failure)) << told.snackbars.first().toStdString();
            EXPECT_TRUE(told.snackbars.first().endsWith("so none of it was kept"))
                << told.snackbars.first().toStdString();
            EXPECT_EQ(storedBody(f.db, 100), kale) << "the update is not applied";
            EXPECT_EQ(test::await(f.db->rawQuery("SELECT val FROM xenon_config WHERE key = 'updatekey'"))
                          .value(0)
                          .value("val")
                          .toString(),
                      "k0");
        } else {
            test::await(updates->downloadUpdates());
            test::settle();
            // The whole list is compared, so an extra notice fails the test just as a missing one
            // does. For the case with no loss, that leaves the success message alone.
            EXPECT_EQ(told.snackbars, QStringList{"Updates have been downloaded successfully"} + c.notices);
        }
        // This holds for the removed topic as well: its mark's row stays although the topic it
        // points to is gone.
        EXPECT_EQ(annotationRows(f.db), rows) << "every row of the reader's stays";
        // SQLite answers this check with a single row reading "ok" when it finds no damage in the
        // database.
        EXPECT_EQ(test::await(f.db->rawQuery("PRAGMA integrity_check")).value(0).value("integrity_check").toString(),
                  "ok");
        (void)key;
    }
}
