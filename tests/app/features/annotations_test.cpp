// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/features/annotations/annotation.h"
#include "app/features/html_view/desktop_html_view.h"
#include "app/features/html_view/html_view_controller.h"
#include "app/features/topic/topic_controller.h"
#include "app/features/topic/topic_view.h"
#include "app/utils/event_bus.h"
#include "app/utils/text_marks.h"
#include "app/utils/theme.h"
#include "support/content_fixture.h"
#include "support/snackbars.h"

#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace qly;

namespace {

// Checks text marks on topics, from the matching rule and the HTML wrapping up to the context
// menu, the database and the page. The on-screen tests seed rows through rowsWith, open a topic
// with Shown, select text in its browser and then compare the stored body with the
// xenon_annotation rows. A mark lives in two places that have to agree: its row, and the spans in
// the body that carry the row's id in data-annotation. Storing and rendering finish after the call
// that starts them, so the tests poll for the state, the stored body or the rendered page before
// they check it.
const QString kaleBody =
    R"(<p>Kale is a <a href="101">cabbage</a> with curly leaves.</p><p>Second <b>paragraph</b> here.</p>)";

QByteArray rowsWith(const QString &kale, const QString &extra = {})
{
    // The body goes into a quoted SQL literal, so each apostrophe is doubled: don't becomes don''t
    // and reads back as don't. Text in `extra` is appended as it is and has to be complete SQL
    // with its own quoting.
    QString sql = "INSERT INTO xenon_data (id, parent, title, body) VALUES (6, 0, 'Plant Foods', '<p>Plants</p>'), "
                  "(100, 6, 'Kale', '" +
                  QString(kale).replace("'", "''") + "'), (101, 6, 'Cabbage', '<p>A leafy head.</p>');\n" + extra;
    return sql.toUtf8();
}

// Has no id, as a mark not yet stored, so it can match a stored mark only by topic, kind and text.
// The fixed time keeps runs alike.
Annotation candidate(const QString &text, AnnotationType type, qint64 topic = 100)
{
    return Annotation{std::nullopt, text, type, topic, QDateTime::fromMSecsSinceEpoch(1700000000000)};
}

// A topic on screen, as a tab shows it.
struct Shown {
    explicit Shown(test::ContentFixture &f, qint64 id = 100) : view(f.container, id)
    {
        // The fixed size settles the layout, which the scroll test depends on for having something
        // to scroll.
        view.resize(800, 500);
        view.show();
        // The page is rendered after the view is shown, and the other helpers reach through
        // htmlView(), so construction waits for both. EXPECT is used because the ASSERT macros
        // return from the function, which a constructor does not allow.
        EXPECT_TRUE(
            test::waitUntil([&] { return view.htmlView() && !view.htmlView()->page()->renderedHtml().isEmpty(); }));
    }
    PageBrowser *browser() const { return view.htmlView()->page()->browser(); }
    // Selects the document range from the start of `from` to the end of `to` (searched from the
    // start), as a reader's drag would.
    bool select(const QString &from, const QString &to)
    {
        QTextDocument *document = browser()->document();
        const QTextCursor start = document->find(from);
        // The search for `to` begins at the start of `from`, not after it, so select("curly",
        // "curly") finds the same word twice and selects just that word.
        const QTextCursor end = document->find(to, start.isNull() ? 0 : start.selectionStart());
        // A text that is not found leaves the reader's selection as it was and returns false, so
        // callers wrap this in ASSERT_TRUE.
        if (start.isNull() || end.isNull())
            return false;
        QTextCursor cursor(document);
        // The first call sets both anchor and position; the second moves only the position, and
        // the span between them is the selection.
        cursor.setPosition(start.selectionStart());
        cursor.setPosition(end.selectionEnd(), QTextCursor::KeepAnchor);
        browser()->setTextCursor(cursor);
        return true;
    }
    TopicController &controller() const { return view.controller(); }
    // Runs a mark operation and waits until the page shows what it stored.
    void mark(const Annotation &annotation)
    {
        // Taken before the operation, as the page may already be redrawn by the time the await
        // returns.
        const QString before = view.htmlView()->page()->renderedHtml();
        test::await(controller().addOrRemoveAnnoation(annotation));
        EXPECT_TRUE(test::waitUntil([&] { return view.htmlView()->page()->renderedHtml() != before; }));
    }
    TopicView view;
};

// Reads the database and not the controller's state, so a check on it proves what was written.
QString storedBody(test::ContentFixture &f, qint64 id = 100)
{
    return test::await(f.db->rawQuery("SELECT body FROM xenon_data WHERE id = ?", QVariantList() << id))
        .value(0)
        .value("body")
        .toString();
}

int annotationRows(test::ContentFixture &f)
{
    return static_cast<int>(test::await(f.db->rawQuery("SELECT id FROM xenon_annotation")).size());
}

} // namespace

// Covers the rule that decides between adding and removing: a candidate counts as present when a
// mark of the same topic and kind contains its text. The candidates without an id show that
// equality is not needed for a match.
TEST(Annotations, ACandidateIsPresentWhenAMarkOfItsKindCoversIt)
{
    Annotations list{Annotation{1, "curly leaves", AnnotationType::highlight, 100, {}},
                     Annotation{2, "Kale", AnnotationType::bold, 100, {}}};
    struct Case {
        Annotation candidate;
        qsizetype index;
        const char *why;
    } cases[] = {
        {candidate("curly", AnnotationType::highlight), 0, "inside a highlight of the same topic"},
        {candidate("curly leaves", AnnotationType::highlight), 0, "the whole highlight"},
        {candidate("curly", AnnotationType::bold), -1, "another kind is not covered"},
        {candidate("curly", AnnotationType::highlight, 101), -1, "another topic is not covered"},
        {candidate("curly leaves and more", AnnotationType::highlight), -1, "longer than the mark"},
        {Annotation{2, "Kale", AnnotationType::bold, 100, {}}, 1, "an equal element"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(list.indexOf(c.candidate), c.index) << c.why;
        EXPECT_EQ(list.contains(c.candidate), c.index >= 0) << c.why;
    }
    // Removing from the copy must leave the two elements of the source list in place, which the
    // size check below confirms.
    Annotations copy = list.toList();
    copy.removeAt(0);
    EXPECT_EQ(list.size(), 2) << "a copy is a list of its own";

    // The stored form and the text form.
    const Annotation a{5, "it's \"quoted\"", AnnotationType::strikeThrough, 100,
                       QDateTime::fromMSecsSinceEpoch(1700000000123)};
    // One kind has several spellings that must not be mixed: strike_through in the stored form,
    // strikethrough as the class in the body, strikeThrough in the text form and "Strike through"
    // for the reader.
    EXPECT_EQ(a.toJson().value("type").toString(), "strike_through");
    EXPECT_EQ(Annotation::fromJson(a.toJson()), a);
    EXPECT_TRUE(a.toString().startsWith(
        "Annotation(id: 5, text: it's \"quoted\", type: AnnotationType.strikeThrough, dataId: 100"));
    QJsonObject unknown = a.toJson();
    unknown["type"] = "sparkle";
    // An unknown kind is an error and is not mapped to a default. The test with a 'sparkle' row
    // shows what this means for a topic on screen.
    EXPECT_THROW(Annotation::fromJson(unknown), std::invalid_argument);
    EXPECT_EQ(markClass(AnnotationType::strikeThrough), "strikethrough");
    EXPECT_EQ(displayName(AnnotationType::strikeThrough), "Strike through");
}

// Works on the HTML tree alone, without a database or page. Each case is wrapped, compared,
// unwrapped by id and compared with its source, so wrapping must not alter anything besides the
// added spans.
TEST(Annotations, MarksGoInPerTextRunAndComeOutByTheirId)
{
    struct Case {
        const char *name;
        QString body;
        QString from, to; // the marked range: from the start of one text to the end of another
        QString marked;
    } cases[] = {
        {"a run inside one paragraph", "<p>Kale is rich in vitamin K.</p>", "rich", "vitamin",
         R"(<p>Kale is <span class="highlight" data-annotation="9">rich in vitamin</span> K.</p>)"},
        {"a run across a link and a paragraph break", kaleBody, "cabbage", "Second",
         R"(<p>Kale is a <a href="101"><span class="highlight" data-annotation="9">cabbage</span></a>)"
         R"(<span class="highlight" data-annotation="9"> with curly leaves.</span></p>)"
         R"(<p><span class="highlight" data-annotation="9">Second</span> <b>paragraph</b> here.</p>)"},
        {"white space between blocks stays unmarked", "<ul>\n<li>one</li>\n<li>two</li>\n</ul>", "one", "two",
         "<ul>\n<li><span class=\"highlight\" data-annotation=\"9\">one</span></li>\n"
         "<li><span class=\"highlight\" data-annotation=\"9\">two</span></li>\n</ul>"},
    };
    for (const Case &c : cases) {
        HtmlDocument document = HtmlDocument::parse(c.body);
        const TextStream stream = textStreamOf(*document.body());
        const qsizetype from = stream.text.indexOf(c.from);
        // The end is exclusive and is searched from the start of the range. In the first case,
        // counted within the paragraph, "rich" starts at 8 and "vitamin" at 16, so the range is 8
        // to 16 + 7 = 23.
        const qsizetype to = stream.text.indexOf(c.to, from) + c.to.size();
        ASSERT_GE(from, 0) << c.name;
        // The callback builds a new element on each call because one range can need several: the
        // link case yields three spans, one in the link, one after it and one in the next
        // paragraph. All carry the same id, which is how they come out together.
        wrapTextRange(*document.body(), from, to, [] {
            auto mark = HtmlNode::element("span");
            mark->setAttribute("class", "highlight");
            mark->setAttribute("data-annotation", "9");
            return mark;
        });
        EXPECT_EQ(HtmlDocument::serializeChildren(*document.body()), c.marked) << c.name;
        EXPECT_GT(unwrapElements(*document.body(), "data-annotation", "9"), 0) << c.name;
        EXPECT_EQ(HtmlDocument::serializeChildren(*document.body()), c.body) << c.name << ": unmarked again, as it was";
    }

    // Two overlapping marks: taking one out leaves the other whole.
    HtmlDocument both = HtmlDocument::parse("<p>one two three</p>");
    const QString text = textStreamOf(*both.body()).text;
    // Returns a factory bound to one id, so the two overlapping marks differ only in
    // data-annotation. It keeps just the pointer, which is fine for the string literals passed
    // here.
    auto mark = [](const char *id) {
        return [id] {
            auto m = HtmlNode::element("span");
            m->setAttribute("class", "bold");
            m->setAttribute("data-annotation", id);
            return m;
        };
    };
    wrapTextRange(*both.body(), text.indexOf("one"), text.indexOf("two") + 3, mark("1"));
    // The offsets taken before the first wrap still hold, since wrapping adds elements but no
    // text. In "one two three" the first mark covers 0 to 7 and this one 4 to 13, so it is split
    // at 7, where the first span ends.
    wrapTextRange(*both.body(), text.indexOf("two"), text.indexOf("three") + 5, mark("2"));
    EXPECT_EQ(HtmlDocument::serializeChildren(*both.body()),
              R"(<p><span class="bold" data-annotation="1">one <span class="bold" data-annotation="2">two</span></span>)"
              R"(<span class="bold" data-annotation="2"> three</span></p>)");
    // The result is the number of elements taken out. Mark 1 was a single span, so it is 1, and
    // both pieces of mark 2 stay.
    EXPECT_EQ(unwrapElements(*both.body(), "data-annotation", "1"), 1);
    EXPECT_EQ(
        HtmlDocument::serializeChildren(*both.body()),
        R"(<p>one <span class="bold" data-annotation="2">two</span><span class="bold" data-annotation="2"> three</span></p>)");
}

// Follows marks through their whole life: added from the menu, removed by marking a piece of them
// again, then two overlapping kinds added and removed one by one, until the body equals the one it
// began with.
TEST(Annotations, TheContextMenuMarksTheSelectionStoresItAndShowsItInPlace)
{
    test::ContentFixture f(rowsWith(kaleBody));
    Shown s(f);
    int refreshes = 0;
    Subscription events = f.container.read(eventBusProvider)->on<AnnotationRefreshEvent>([&](const auto &) {
        ++refreshes;
    });

    // A run across a link and a paragraph break, highlighted from the context menu.
    ASSERT_TRUE(s.select("cabbage", "Second"));
    // The menu builds its entries from the controller's selection, which follows the browser's
    // cursor with a delay, so the menu must not be filled before the state has it.
    ASSERT_TRUE(test::waitUntil([&] { return s.controller().state().textSelection.has_value(); }));
    QMenu menu;
    s.view.addTopicEntries(&menu);
    QStringList labels;
    for (QAction *action : menu.actions())
        if (!action->isSeparator())
            labels << action->text();
    // The first label is left out because it is the look-up entry, not a kind of mark.
    EXPECT_EQ(labels.mid(1), (QStringList{"Highlight", "Bold", "Italic", "Underline", "Strike through"}));
    // The index counts separators, which `labels` leaves out: Highlight is second among the labels
    // but third among the actions, as a separator stands between it and the look-up entry.
    menu.actions().at(2)->trigger(); // Highlight
    // Triggering an action only starts the work and gives nothing to await, hence the polling of
    // the database.
    ASSERT_TRUE(test::waitUntil([&] { return storedBody(f).contains("data-annotation"); }));
    EXPECT_EQ(storedBody(f),
              R"(<p>Kale is a <a href="101"><span class="highlight" data-annotation="1">cabbage</span></a>)"
              R"(<span class="highlight" data-annotation="1"> with curly leaves.</span></p>)"
              R"(<p><span class="highlight" data-annotation="1">Second</span> <b>paragraph</b> here.</p>)");
    ASSERT_TRUE(test::waitUntil([&] { return s.controller().state().annotations->size() == 1; }));
    EXPECT_EQ(s.controller().state().textSelection, std::nullopt) << "the selection is cleared after a change";
    EXPECT_EQ(refreshes, 1);
    const Annotation stored = s.controller().state().annotations->first();
    EXPECT_EQ(stored.id, 1);
    EXPECT_EQ(stored.type, AnnotationType::highlight);
    // The page shows the mark at once, its link still a link.
    ASSERT_TRUE(test::waitUntil([&] { return s.view.htmlView()->page()->renderedHtml().contains("background"); }));
    bool linkKept = false, highlighted = false;
    QTextDocument *document = s.browser()->document();
    // Walks the text fragments, each of which has one character format. The link and "Second" lie
    // in different fragments, so the findings are gathered over the whole document.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            linkKept = linkKept || (format.anchorHref() == "101" && format.background().style() != Qt::NoBrush);
            highlighted = highlighted ||
                          (it.fragment().text().contains("Second") && format.background().style() != Qt::NoBrush);
        }
    EXPECT_TRUE(linkKept) << "the link is marked and still leads to its topic";
    EXPECT_TRUE(highlighted);

    // A piece of the highlight, highlighted again: the highlight goes, and the body is as before.
    ASSERT_TRUE(s.select("curly", "curly"));
    ASSERT_TRUE(test::waitUntil([&] { return s.controller().state().textSelection == "curly"; }));
    // The candidate has no id; it is taken as a removal because "curly" lies within the text of
    // the stored highlight. All three spans go, not only the selected piece.
    s.mark(candidate("curly", AnnotationType::highlight));
    EXPECT_EQ(storedBody(f), kaleBody);
    EXPECT_EQ(annotationRows(f), 0);
    EXPECT_TRUE(s.controller().state().annotations->isEmpty());

    // The same text with another kind is a second annotation; both come off by their own entries.
    ASSERT_TRUE(s.select("curly", "curly"));
    // The id counts on from the deleted highlight: the table is empty at this point, yet the new
    // row gets 2 and not 1, as the body below shows.
    s.mark(candidate("curly", AnnotationType::bold));
    ASSERT_TRUE(s.select("curly", "leaves"));
    // "curly leaves" overlaps the bold "curly" but is another kind, so it is added. It needs two
    // spans, because the bold element ends between the words.
    s.mark(candidate("curly leaves", AnnotationType::italic));
    EXPECT_EQ(annotationRows(f), 2);
    EXPECT_EQ(
        storedBody(f),
        R"(<p>Kale is a <a href="101">cabbage</a> with <span class="bold" data-annotation="2">)"
        R"(<span class="italic" data-annotation="3">curly</span></span><span class="italic" data-annotation="3"> leaves</span>.)"
        R"(</p><p>Second <b>paragraph</b> here.</p>)")
        << "one mark per text run, inside the bold one where it covers it";
    // Taken before the removals, so that the italic mark with its id is still at hand after the
    // first removal has changed the controller's list.
    const Annotations twoMarks = *s.controller().state().annotations;
    s.mark(twoMarks.at(0)); // "Remove Bold"
    EXPECT_EQ(storedBody(f),
              R"(<p>Kale is a <a href="101">cabbage</a> with <span class="italic" data-annotation="3">curly</span>)"
              R"(<span class="italic" data-annotation="3"> leaves</span>.</p><p>Second <b>paragraph</b> here.</p>)");
    s.mark(twoMarks.at(1));
    EXPECT_EQ(storedBody(f), kaleBody);
    // One event for each stored change: highlight added and removed, bold added, italic added,
    // bold removed, italic removed.
    EXPECT_EQ(refreshes, 6);
}

TEST(Annotations, AMarkAnUpdateTookOutOfTheTextLosesItsRowAndTheReaderIsTold)
{
    // A row whose mark is not in the body (the publisher's update replaced the text).
    test::ContentFixture f(rowsWith(kaleBody, "INSERT INTO xenon_annotation (id, text, type, data_id, created) "
                                              "VALUES (40, 'curly', 'bold', 100, 0);"));
    QStringList snackbars;
    // Starts recording before the topic opens, so that no message can be missed.
    Subscription told = test::recordSnackbars(f.container, snackbars);
    Shown s(f);
    ASSERT_TRUE(test::waitUntil([&] { return s.controller().state().annotations.has_value(); }));
    QMenu menu;
    s.view.addTopicEntries(&menu);
    QAction *remove = nullptr;
    // Looks for the entry by its full label, because its place in the menu depends on the other
    // entries.
    for (QAction *action : menu.actions())
        if (action->text() == "Remove Bold: \u201Ccurly\u201D (its text is no longer in the topic)")
            remove = action;
    ASSERT_NE(remove, nullptr) << "every stored mark has its Remove entry, which says the mark is not in the text";
    remove->trigger();
    ASSERT_TRUE(test::waitUntil([&] { return annotationRows(f) == 0; }));
    EXPECT_EQ(storedBody(f), kaleBody) << "the text stays as the update left it";
    ASSERT_TRUE(test::waitUntil([&] { return s.controller().state().annotations->isEmpty(); }));
    ASSERT_TRUE(test::waitUntil([&] { return !snackbars.isEmpty(); }));
    EXPECT_TRUE(snackbars.first().contains("no longer in the topic's text")) << snackbars.first().toStdString();

    // An addition without a selection stores nothing.
    s.browser()->setTextCursor(QTextCursor(s.browser()->document()));
    test::await(s.controller().addOrRemoveAnnoation(candidate("leaves", AnnotationType::underline)));
    // The row count alone would not do: a mark written to the body without a row would leave it at
    // 0, so the body is checked as well.
    EXPECT_EQ(annotationRows(f), 0);
    EXPECT_EQ(storedBody(f), kaleBody);
    EXPECT_EQ(s.controller().state().textSelection, std::nullopt);
}

// The new body is built from the text the page was shown with, so writing it over a newer stored
// text would undo that newer text. The operation has to notice the difference and store neither
// the body nor the row.
TEST(Annotations, AMarkIsNeverWrittenIntoAnOlderBodyThanTheStoredOne)
{
    test::ContentFixture f(rowsWith(kaleBody));
    QStringList errors;
    Subscription told = test::recordSnackbars(f.container, errors);
    Shown s(f);
    ASSERT_TRUE(s.select("curly", "leaves"));
    ASSERT_TRUE(test::waitUntil([&] { return s.controller().state().textSelection == "curly leaves"; }));
    // The stored text changes behind the page's back (no update event reaches it).
    const QString newer = "<p>Kale, corrected by the publisher.</p>";
    test::await(f.db->rawQuery("UPDATE xenon_data SET body = ? WHERE id = 100", QVariantList() << newer));
    // Goes through annotate, whose failure reaches the reader as a snackbar; that message is what
    // the test waits for.
    s.controller().annotate(candidate("curly leaves", AnnotationType::highlight));
    ASSERT_TRUE(test::waitUntil([&] { return !errors.isEmpty(); }));
    EXPECT_EQ(errors.first(), "The topic has changed since it was shown; select the text again");
    EXPECT_EQ(storedBody(f), newer) << "the correction stays";
    EXPECT_EQ(annotationRows(f), 0) << "no row without its mark";
}

// What counts on screen is where the selection lies, not just its words. "iron" is part of the
// text "iron deficiency", but in the second paragraph it is outside that highlight and so gets a
// mark of its own.
TEST(Annotations, AMarkEntryAddsUnlessTheSelectionLiesInAMarkOfItsKindThere)
{
    const QString body = "<p>Low iron deficiency is common.</p><p>Spinach holds iron.</p>";
    test::ContentFixture f(rowsWith(body));
    Shown s(f);
    // Builds a new menu on each call, as the entries depend on the selection and the marks of that
    // moment. The look-up entry is dropped, so the first label is that of a mark.
    auto entries = [&] {
        QMenu menu;
        s.view.addTopicEntries(&menu);
        QStringList labels;
        for (QAction *action : menu.actions())
            if (!action->isSeparator() && !action->text().startsWith("Look up"))
                labels << action->text();
        return labels;
    };
    auto choose = [&](const QString &label) {
        QMenu menu;
        s.view.addTopicEntries(&menu);
        for (QAction *action : menu.actions())
            if (action->text() == label) {
                // Both snapshots are taken before the trigger; taken later, they could already
                // hold the change, and the waits would never end in success.
                const QString before = storedBody(f);
                const QString shown = s.view.htmlView()->page()->renderedHtml();
                action->trigger();
                // Stored, and then shown: the page is prepared again on a worker.
                return test::waitUntil([&] { return storedBody(f) != before; }) &&
                       test::waitUntil([&] { return s.view.htmlView()->page()->renderedHtml() != shown; });
            }
        // No entry has this label, which fails the caller's ASSERT_TRUE instead of waiting for a
        // change that cannot come.
        return false;
    };
    auto selectInParagraph = [&](int paragraph, const QString &words) {
        QTextDocument *document = s.browser()->document();
        QTextCursor found = document->find(words);
        // Steps from one occurrence to the next, each search starting after the previous match.
        // The number therefore counts occurrences, and equals the paragraph only because the words
        // used here occur once in each paragraph before the target.
        for (int i = 0; i < paragraph && !found.isNull(); ++i)
            found = document->find(words, found);
        if (found.isNull())
            return false;
        s.browser()->setTextCursor(found);
        return test::waitUntil([&] { return s.controller().state().textSelection == words; });
    };

    ASSERT_TRUE(selectInParagraph(0, "iron deficiency"));
    ASSERT_TRUE(choose("Highlight"));
    // The same word elsewhere is not inside that highlight: its entry adds a second one.
    ASSERT_TRUE(selectInParagraph(1, "iron"));
    EXPECT_EQ(entries(), (QStringList{"Highlight", "Bold", "Italic", "Underline", "Strike through",
                                      "Remove Highlight: \u201Ciron deficiency\u201D"}))
        << "the last entry is the stored mark's own";
    ASSERT_TRUE(choose("Highlight"));
    EXPECT_EQ(annotationRows(f), 2);
    EXPECT_EQ(storedBody(f).count("class=\"highlight\""), 2);
    // Inside the first highlight the entry says what it does, and takes off only that one.
    ASSERT_TRUE(selectInParagraph(0, "iron"));
    // The selection now lies inside the highlight, so the same entry turns into a removal. Bold
    // keeps its plain label, as no bold mark covers the word.
    EXPECT_EQ(entries().first(), "Remove Highlight");
    EXPECT_EQ(entries().at(1), "Bold");
    ASSERT_TRUE(choose("Remove Highlight"));
    EXPECT_EQ(annotationRows(f), 1);
    EXPECT_EQ(
        storedBody(f),
        R"(<p>Low iron deficiency is common.</p><p>Spinach holds <span class="highlight" data-annotation="2">iron</span>.</p>)");
}

// Takes quotes, an apostrophe, markup characters, entities and an emoji through selection, SQL and
// HTML. The emoji is two UTF-16 units, so the end of the range must fall after both of them.
TEST(Annotations, HostileSelectionsAreStoredUnchangedAndAnUnknownKindFailsOnlyItsTopic)
{
    const QString body = R"(<p>Say "don't" &lt;b&gt; &amp; 🌿 — 100%</p>)";
    test::ContentFixture f(
        rowsWith(body, "INSERT INTO xenon_annotation (text, type, data_id, created) VALUES ('x', 'sparkle', 101, 0);"));
    Shown s(f);
    ASSERT_TRUE(s.select("\"don't\"", "🌿"));
    ASSERT_TRUE(test::waitUntil([&] { return s.controller().state().textSelection.has_value(); }));
    const QString selected = *s.controller().state().textSelection;
    // The selection is plain text: &lt;b&gt; in the body is read as <b>. The row keeps this form,
    // while the body below keeps its entities.
    EXPECT_EQ(selected, "\"don't\" <b> & 🌿");
    test::await(s.controller().addOrRemoveAnnoation(candidate(selected, AnnotationType::underline)));
    const DbRows rows = test::await(f.db->rawQuery("SELECT text, type FROM xenon_annotation WHERE data_id = 100"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value("text").toString(), selected);
    // The mark has id 2 because the 'sparkle' row, inserted without an id, took 1.
    EXPECT_EQ(storedBody(f),
              R"(<p>Say <span class="underline" data-annotation="2">"don't" &lt;b&gt; &amp; 🌿</span> — 100%</p>)");

    // The other topic's row names a kind nobody knows: that topic cannot be shown, nothing else breaks.
    TopicView cabbage(f.container, 101);
    cabbage.show();
    ASSERT_TRUE(test::waitUntil(
        [&] { return cabbage.findChild<QLabel *>() && cabbage.findChild<QLabel *>()->text() == "No data found"; }));
    EXPECT_TRUE(test::waitUntil([&] { return s.view.htmlView()->page()->renderedHtml().contains("underline"); }));
}

// A mark makes the page render again, which could throw the reader back to the top. The long body
// also checks that a selection far down is mapped to the right words.
TEST(Annotations, MarkingKeepsTheReaderWhereTheyWereOnALongTopic)
{
    QString body;
    for (int i = 0; i < 300; ++i)
        body +=
            QString(
                "<p><span class=\"bullet_green\">&nbsp;</span>Paragraph %1 about <a href=\"101\">cabbage</a> and kale.</p>")
                .arg(i);
    test::ContentFixture f(rowsWith(body));
    Shown s(f);
    QScrollBar *bar = s.browser()->verticalScrollBar();
    // Without anything to scroll, the comparison of positions at the end would hold whatever the
    // page did.
    ASSERT_GT(bar->maximum(), 0);
    ASSERT_TRUE(s.select("Paragraph 250 about", "Paragraph 250 about"));
    // Set after the selection, because placing the cursor may itself scroll the view to it.
    bar->setValue(bar->maximum() * 3 / 4);
    const int where = bar->value();
    test::await(s.controller().addOrRemoveAnnoation(candidate("Paragraph 250 about", AnnotationType::bold)));
    ASSERT_TRUE(test::waitUntil([&] { return s.view.htmlView()->page()->renderedHtml().contains("data-annotation"); }));
    // Lets late layout and scroll changes take place, so that the value checked is the final one
    // and not one that is about to move.
    test::settle();
    EXPECT_EQ(bar->value(), where);
    EXPECT_TRUE(storedBody(f).contains(
        R"(<p><span class="bullet_green">&nbsp;</span><span class="bold" data-annotation="1">Paragraph 250 about</span> <a href="101">cabbage</a>)"))
        << "far from the first marker, past bullets and links, the mark lands on the selected words";
    // Each paragraph has one bullet, drawn as one image, so 300 paragraphs must give 300 image
    // references after the new rendering.
    EXPECT_EQ(s.view.htmlView()->page()->renderedHtml().count("qly-image:"), 300) << "every bullet is still drawn";
}

// Once the child has reported "stored", the data must survive even if the process gets no chance
// to close its database. A kill runs no destructors, so nothing can be written late on the way
// out.
TEST(Annotations, AKilledProcessKeepsTheMarkItReportedStored)
{
    test::ContentFixture f(rowsWith(kaleBody));
    const QString asset = f.dir.filePath("asset.db");
    const QString home = f.dir.filePath("home");
    // Closes this process's connection, so that the child works on the files alone and the check
    // below reads them through a new one.
    f.db.reset();
    // Both rounds use the same files, so the second child also opens a database whose last user
    // was killed.
    for (const char *what : {"note", "annotation"}) {
        QProcess child;
        child.start(QStringLiteral(QLY_DURABILITY_CHILD), {asset, home, what, "100"});
        ASSERT_TRUE(child.waitForStarted());
        // Also ends when the child has exited, so a child that fails at once does not cost the
        // whole timeout. The check after it tells the two outcomes apart and prints the child's
        // error output.
        ASSERT_TRUE(test::waitUntil(
            [&] { return child.readAllStandardOutput().contains("stored") || child.state() == QProcess::NotRunning; },
            10000));
        ASSERT_EQ(child.state(), QProcess::Running) << child.readAllStandardError().toStdString();
        child.kill();
        // The process must be gone before the next round or the reopening touches the same files.
        ASSERT_TRUE(child.waitForFinished());
    }
    auto reopened = test::openContentDatabase(asset, home);
    EXPECT_EQ(test::await(reopened->rawQuery("SELECT text FROM xenon_note WHERE data_id = 100"))
                  .value(0)
                  .value("text")
                  .toString(),
              "kept after a kill");
    // The row and the span in the body belong to one change, so both must have survived; either
    // one alone would be half a mark.
    EXPECT_EQ(test::await(reopened->rawQuery("SELECT type FROM xenon_annotation WHERE data_id = 100")).size(), 1);
    EXPECT_TRUE(test::await(reopened->rawQuery("SELECT body FROM xenon_data WHERE id = 100"))
                    .value(0)
                    .value("body")
                    .toString()
                    .contains("data-annotation"));
    // SQLite answers with a single row "ok" when it finds the file consistent, and with a list of
    // problems otherwise.
    EXPECT_EQ(test::await(reopened->rawQuery("PRAGMA integrity_check")).value(0).value("integrity_check").toString(),
              "ok");
}

// Runs the page controller over the real content without a view or a database write: the text each
// call returns is handed back as the stored one. Topics that differ are collected, so that one run
// names them all.
TEST(Annotations, EveryShippedTopicComesBackInStandardFormAfterAMarkOverItsWholeText)
{
    test::ShippedContent shipped;
    const DbRows topics = test::await(
        shipped.db->rawQuery("SELECT id, title, body FROM xenon_data WHERE body IS NOT NULL"));
    ASSERT_GT(topics.size(), 100);
    int checked = 0;
    QStringList changed;
    for (const DbRow &row : topics) {
        const qint64 id = row.value("id").toLongLong();
        // The heading stands before the body on the page but is not part of the stored text. It is
        // passed separately, and the results are compared with the body alone.
        const QString lead = "<h2 id=\"topic-name\">" + row.value("title").toString().toHtmlEscaped() + "</h2>";
        const QString body = row.value("body").toString();
        DesktopHtmlViewController page(PageKey{PageKind::topic, id});
        page.setStoredText(lead, body);
        page.prepare(lead + body, std::nullopt, AppTheme::lightScheme());
        HtmlDocument document = HtmlDocument::parse(lead + body);
        const TextStream stream = insertTextMarkers(*document.body());
        // Without text there is nothing to mark, and the selection below would take size() - 1 of
        // an empty list.
        if (stream.markerStarts.empty())
            continue;
        // The whole text selected: from the first marker to the end of the stream.
        auto selectAll = [&] {
            // A point is a marker's index plus the text between that marker and the point. The
            // start is marker 0 with no text; the end is the last marker with all the text that
            // follows it, so the range covers the heading as well as the body.
            page.setSelectionPoints(
                std::pair{DesktopHtmlViewController::TextPoint{0, QString()},
                          DesktopHtmlViewController::TextPoint{stream.markerStarts.size() - 1,
                                                               stream.text.mid(stream.markerStarts.back())}});
        };
        selectAll();
        const std::optional<QString> marked = page.addAnnotation(
            Annotation{77, "all", AnnotationType::highlight, id, {}});
        ASSERT_TRUE(marked.has_value()) << id;
        page.setStoredText(lead, *marked);
        const std::optional<QString> unmarked = page.removeAnnotation(77);
        ASSERT_TRUE(unmarked.has_value()) << id;
        // Written back in the standard form: a void element loses its "/", a quote in text needs no
        // entity. Nothing else may differ.
        auto standard = [](QString text) { return text.replace("/>", ">").replace("&quot;", "\""); };
        if (standard(*unmarked) != standard(body))
            changed << QString::number(id);
        // From then on a mark and its removal change nothing else.
        page.setStoredText(lead, *unmarked);
        page.prepare(lead + *unmarked, std::nullopt, AppTheme::lightScheme());
        // The points come from the original body and still fit, because marking and unmarking left
        // the text itself unchanged.
        selectAll();
        const std::optional<QString> again = page.addAnnotation(Annotation{78, "all", AnnotationType::bold, id, {}});
        ASSERT_TRUE(again.has_value()) << id;
        page.setStoredText(lead, *again);
        // Compared directly this time, without `standard`: the text is already in its standard
        // form, so a second round must return it character for character.
        if (page.removeAnnotation(78) != unmarked)
            changed << QString::number(id) + " (second time)";
        ++checked;
    }
    // Guards against a run that passes because nearly every topic was skipped.
    EXPECT_GT(checked, 100);
    // Names at most ten topics to keep the message readable; the counts before them give the full
    // extent.
    EXPECT_TRUE(changed.isEmpty()) << changed.size() << " of " << checked << ": "
                                   << changed.mid(0, 10).join(", ").toStdString();
}
