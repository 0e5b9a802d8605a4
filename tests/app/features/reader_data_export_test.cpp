// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/app.h"
#include "app/features/reader_data/reader_data.h"
#include "app/shared/services/local_storage.h"
#include "app/shared/views/route_stack.h"
#include "app/utils/exception.h"
#include "support/content_fixture.h"
#include "support/fake_plugins.h"
#include "support/screen_actions.h"
#include "support/snackbars.h"

#include <QFile>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace qly;

namespace {

// The same content in every home: the bodies the marks are drawn on.
const QByteArray content =
    "INSERT INTO xenon_data (id, parent, title, body) VALUES (6, 0, 'Plant Foods', '<p>Plants</p>'), "
    "(100, 6, 'Kale', '<p>Kale holds calcium in its curly leaves.</p><p>Steam it lightly.</p>'), "
    "(101, 6, 'Cabbage', '<p>A leafy head.</p>'), (102, 6, 'Garlic', '<p>A bulb with cloves.</p>');\n";

// The reader's own data on top: two marks in Kale's body, one whose words an update took out of
// Cabbage's, notes (one on a topic that has gone, one with backticks and a line break) and bookmarks.
const QByteArray readerRows =
    "UPDATE xenon_data SET body = '<p>Kale holds <span class=\"highlight\" data-annotation=\"1\">calcium</span> in its "
    "<span class=\"bold\" data-annotation=\"2\">curly leaves</span>.</p><p>Steam it lightly.</p>' WHERE id = 100;\n"
    "INSERT INTO xenon_annotation (id, text, type, data_id, created) VALUES (1, 'calcium', 'highlight', 100, 1700000000000), "
    "(2, 'curly leaves', 'bold', 100, 1700000000500), (3, 'a dense head', 'underline', 101, 1700000001000);\n"
    "INSERT INTO xenon_note (id, text, date, data_id) VALUES (1, 'Steam it for ```four``` minutes\nthen salt.', "
    "1700000002000, 100), (2, 'Gone but kept', 1700000003000, 4040), (3, 'Crush it first.', 1700000004000, 102);\n"
    "INSERT INTO xenon_bookmark (id, data_id, created) VALUES (1, 102, '2024-01-02'), (2, 100, '2024-02-03');\n";

// A home with the reader's data; the note of the gone topic keeps the title the topic had.
struct ReaderHome : test::ContentFixture {
    // The topic rows come first in the script because the reader's UPDATE rewrites the body of row
    // 100, which has to exist by then. Overrides are passed through so a test can replace
    // providers, as the menu test does with its storage.
    explicit ReaderHome(std::vector<Override> extra = {}) : ContentFixture(content + readerRows, std::move(extra))
    {
        // Topic 4040 has no row in xenon_data, so this stored title is where the export gets "Wild
        // leek" from.
        test::await(db->rawQuery("UPDATE xenon_note SET title = 'Wild leek' WHERE data_id = 4040"));
    }
};

// Gives an empty string when the id has no row: value(0) on an empty result is an empty map, and
// its missing "body" converts to an empty string.
QString body(test::ContentFixture &f, qint64 id)
{
    return test::await(f.db->rawQuery("SELECT body FROM xenon_data WHERE id = ?", QVariantList() << id))
        .value(0)
        .value("body")
        .toString();
}

// The reader's tables without their row ids, which a fresh home gives anew.
QList<QVariantMap> userRows(test::ContentFixture &f)
{
    // Rows from four tables go into one list, so a single comparison covers the reader's data and
    // the topic bodies together. The kind column says which table a differing row came from.
    QList<QVariantMap> rows;
    // Notes and marks are sorted by their timestamps, which survive an import. Bookmarks are
    // sorted by row id, so two homes match only if the bookmarks were also inserted in the same
    // order. Annotation ids are left out of the mark rows but still count indirectly, because the
    // data-annotation attributes inside the bodies carry them.
    for (const char *sql : {"SELECT 'note' AS kind, text, date, data_id, title FROM xenon_note ORDER BY date",
                            "SELECT 'bookmark' AS kind, data_id, created, title FROM xenon_bookmark ORDER BY id",
                            "SELECT 'mark' AS kind, text, type, data_id, created FROM xenon_annotation ORDER BY created",
                            "SELECT 'body' AS kind, id, body FROM xenon_data ORDER BY id"})
        rows << test::await(f.db->rawQuery(sql));
    return rows;
}

// Turns an import attempt into text: the message of the AppException, or "imported" when nothing
// was thrown. That word fits none of the patterns the caller checks for, so an accepted file shows
// up as a failure. Other exception types pass through and fail the test.
QString refusal(test::ContentFixture &f, const QByteArray &json, ImportLimits limits = {})
{
    try {
        // Parsing is an argument of the import call, so it finishes first. Input that the parser
        // rejects therefore gets no further than this line, and the database is not written to.
        test::await(importReaderData(f.db, parseReaderData(json, limits)));
    } catch (const AppException &e) {
        return e.message();
    }
    return "imported";
}

} // namespace

// Follows one set of reader data through export, import into a home with the same topics, and a
// repeated import, then checks the Markdown and HTML forms made from the same collected topics.
TEST(ReaderDataExport, ExportThenImportIntoAFreshHomeRestoresEverything)
{
    ReaderHome home;
    QTemporaryDir dir;
    const QString file = dir.filePath("mine.json");
    test::await(writeReaderData(home.db, file));

    // This home has the same topics but plain bodies, so the import has to put the mark spans back
    // into Kale's text as well as insert rows.
    test::ContentFixture fresh(content);
    const ImportOutcome outcome = test::await(importReaderDataFile(fresh.db, file));
    // Three includes the note on topic 4040, which the fresh home does not have either: a note is
    // restored even when its topic is absent.
    EXPECT_EQ(outcome.notes, 3);
    EXPECT_EQ(outcome.bookmarks, 2);
    // This counts restored rows, and the next figure is the part of them without a span. With 3
    // marks and 1 not placed, two spans are drawn, both in Kale's body.
    EXPECT_EQ(outcome.marks, 3);
    EXPECT_EQ(outcome.marksNotPlaced, 1) << "Cabbage's mark was not in its page to begin with";
    EXPECT_EQ(userRows(fresh), userRows(home)) << "every note, bookmark and mark, and the bodies with their marks";
    EXPECT_EQ(body(fresh, 100).toStdString(), body(home, 100).toStdString());
    EXPECT_EQ(test::await(collectReaderData(fresh.db)), test::await(collectReaderData(home.db)));

    // The same file again adds nothing.
    const ImportOutcome again = test::await(importReaderDataFile(fresh.db, file));
    EXPECT_EQ(again.notes + again.bookmarks + again.marks, 0);
    EXPECT_EQ(again.summary(), "Everything in the file was already here: nothing was added");
    // Because the bodies are part of the rows, this also catches a repeated import that wraps a
    // marked word in a second span.
    EXPECT_EQ(userRows(fresh), userRows(home));

    // The readable forms: grouped by topic, each note exactly as written, each mark with its kind.
    const QList<ReaderTopic> topics = test::await(collectReaderData(home.db));
    QStringList titles;
    for (const ReaderTopic &topic : topics)
        titles << topic.title;
    // Plant Foods is missing here because the reader has no note, bookmark or mark on it; only
    // topics with reader data are collected.
    EXPECT_EQ(titles, (QStringList{"Cabbage", "Garlic", "Kale", "Wild leek"})) << "by title, the gone topic last";
    const QString markdown = readerDataAsMarkdown(topics);
    EXPECT_TRUE(markdown.contains("## Wild leek (no longer in the encyclopedia)"));
    // The fence has four backticks because the note itself contains a run of three. With a fence
    // of three, the note's own backticks could be taken for the end of the block.
    EXPECT_TRUE(markdown.contains("````text\nSteam it for ```four``` minutes\nthen salt.\n````\n"));
    EXPECT_TRUE(markdown.contains("Bold, ")) << markdown.toStdString();
    EXPECT_TRUE(markdown.contains("Underline, ") && markdown.contains("(no longer in the page)"));
    EXPECT_TRUE(markdown.contains("Bookmarked on 2024-02-03."));
    const QString html = readerDataAsHtml(topics);
    EXPECT_TRUE(html.contains("<h2>Kale</h2>") && html.contains("<li><small>Highlight, "));
    // The file name's extension selects the format: .md has to give exactly the Markdown string
    // built above and .html exactly the HTML string, just as .json gave the importable form
    // earlier.
    for (const QString &name : {QString("mine.md"), QString("mine.html")}) {
        test::await(writeReaderData(home.db, dir.filePath(name)));
        QFile written(dir.filePath(name));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(written.readAll()), name.endsWith(".md") ? markdown : html);
    }
}

// Feeds import a range of unreadable input, first through files and then as bytes, against one
// home. The snapshot taken at the start is the reference for all of them, so a partial import by
// an earlier case would show up in the later ones too.
TEST(ReaderDataExport, AFileThatIsNotWhatImportReadsIsRefusedWholeAndChangesNothing)
{
    ReaderHome home;
    const QList<QVariantMap> before = userRows(home);
    // A real export, used below to show that well-formed data is still refused when it goes over a
    // limit.
    const QByteArray good = readerDataAsJson(test::await(collectReaderData(home.db)));
    ImportLimits tight;
    // The export holds 3 notes, 2 bookmarks and 3 marks, 8 items in all, so a limit of 4 refuses
    // it. The other limits keep their defaults, which leaves the item count as the reason.
    tight.items = 4;
    // Each why is a fragment the message has to contain. Topics are named in messages by their
    // position in the file, counted from 1, not by id: the entry with id 100 is reported as "topic
    // 1". In the case with two notes the first is valid, yet the whole file is refused because of
    // the second.
    const struct {
        QByteArray json;
        ImportLimits limits;
        const char *why;
    } cases[] = {
        {"not json at all", {}, "it is not JSON"},
        {"[1, 2]", {}, "it is not an export of Quillory"},
        {R"({"format": "something else", "version": 1, "topics": []})", {}, "it is not an export of Quillory"},
        {R"({"format": "quillory-reader-data", "version": 2, "topics": []})", {}, "a format this version does not read"},
        {R"({"format": "quillory-reader-data", "version": 1, "topics": [{"id": 100, "title": "Kale",
            "notes": [{"text": "fine", "date": 1}, {"text": 7, "date": 2}]}]})",
         {},
         "a note of topic 1 has no text \"text\""},
        {R"({"format": "quillory-reader-data", "version": 1, "topics": [{"id": 1.5, "title": "Kale"}]})",
         {},
         "topic 1 has no whole number \"id\""},
        {R"({"format": "quillory-reader-data", "version": 1, "topics": [{"id": 100, "title": "Kale",
            "marks": [{"id": 1, "text": "x", "type": "sparkle", "created": 1}]}]})",
         {},
         "of a kind this version does not know"},
        {good, tight, "it holds more than 4 notes, bookmarks and marks"},
        {good, ImportLimits{100, 10, 10, 10, 10, 10}, "it is larger than"},
    };
    // The same, as Import reads a file.
    QTemporaryDir dir;
    QFile file(dir.filePath("bad.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"format\": \"quillory-reader-data\", \"version\": 1, \"topics\": [{\"id\": \"one\"}]}");
    // Closing flushes the buffered bytes to disk; the import below opens the file by its name and
    // has to find the full text there.
    file.close();
    try {
        test::await(importReaderDataFile(home.db, file.fileName()));
        // Reached only if the import did not throw. It records a failure without leaving the test,
        // so the remaining checks still run.
        ADD_FAILURE() << "imported";
    } catch (const AppException &e) {
        EXPECT_EQ(e.message(),
                  "This file cannot be imported: topic 1 has no whole number \"id\". Nothing was imported.");
    }
    // A file that cannot be opened gets a different message from one with bad contents: it starts
    // with the path. The reason after the colon is not compared.
    try {
        test::await(importReaderDataFile(home.db, dir.filePath("missing.json")));
        ADD_FAILURE() << "imported";
    } catch (const AppException &e) {
        EXPECT_TRUE(e.message().startsWith(dir.filePath("missing.json") + " could not be read: "))
            << e.message().toStdString();
    }
    // One comparison covers both file attempts above, before the table of cases starts.
    EXPECT_EQ(userRows(home), before);
    for (const auto &c : cases) {
        // The start, the reason and the end of the message are checked separately, so the table
        // needs only the part that differs between cases.
        const QString message = refusal(home, c.json, c.limits);
        EXPECT_TRUE(message.startsWith("This file cannot be imported: ")) << c.why << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(c.why)) << c.why << ": " << message.toStdString();
        EXPECT_TRUE(message.endsWith("Nothing was imported.")) << message.toStdString();
        // Compared after each case rather than once at the end, so a change is reported next to
        // the case that made it.
        EXPECT_EQ(userRows(home), before) << c.why;
    }
}

// The marked_body in a file serves as a map of where marks sit. The text and markup that end up in
// the database come from the topic's own body plus spans the import builds itself.
TEST(ReaderDataExport, AnImportedBodyOnlyGuidesWhereMarksGoAndBringsNothingElse)
{
    test::ContentFixture fresh(content);
    // Inside this raw string the backslashes belong to the JSON. Mark 9 is a proper highlight span
    // with an extra style and onclick, mark 10 claims to be italic but sits on a link, and the
    // last paragraph does not exist in the topic.
    const QByteArray hostile = R"({"format": "quillory-reader-data", "version": 1, "topics": [{"id": 100, "title": "Kale",
        "marks": [{"id": 9, "text": "calcium", "type": "highlight", "created": 5, "placed": true},
                  {"id": 10, "text": "Steam", "type": "italic", "created": 6, "placed": true}],
        "marked_body": "<p>Kale holds <span class=\"highlight\" data-annotation=\"9\" style=\"font-size: 90px\" onclick=\"x()\">calcium</span> in its curly leaves.</p><p><a href=\"http://elsewhere/\" data-annotation=\"10\">Steam</a> it lightly.</p><p>Injected <b>text</b></p>"}]})";
    const ImportOutcome outcome = test::await(importReaderData(fresh.db, parseReaderData(hostile)));
    EXPECT_EQ(outcome.marks, 2);
    EXPECT_EQ(outcome.marksNotPlaced, 1) << "a mark the guide shows on no span of its kind is kept as a row only";
    // The span keeps its class and annotation id 9 and loses style and onclick. "Steam" stays
    // plain text without the link, and the extra paragraph is absent.
    EXPECT_EQ(body(fresh, 100).toStdString(),
              R"(<p>Kale holds <span class="highlight" data-annotation="9">calcium</span> in its curly )"
              R"(leaves.</p><p>Steam it lightly.</p>)")
        << "only the span of the mark's kind, on the topic's own text";
}

// Runs the app's export action twice, without and with reader data. Everything is built inside the
// loop, so the second round shares no state with the first.
TEST(ReaderDataExport, TheFileMenuSaysWhenThereIsNothingToExportAndOffersTheFormatsWhenThereIs)
{
    for (const bool withData : {false, true}) {
        auto preferences = std::make_shared<test::MemoryPreferences>();
        preferences->values.insert("saw_tutorial", true);
        auto storage = std::make_shared<LocalStoragePrefsImpl>([preferences] { return preferences; });
        // Both branches put the same in-memory storage behind localStorageProvider; they differ in
        // whether the reader's rows are loaded. The fixture is declared before the window, so it
        // is destroyed after it, and the widgets do not outlive the container they were given.
        std::unique_ptr<test::ContentFixture> fixture =
            withData
                ? std::make_unique<ReaderHome>(std::vector<Override>{localStorageProvider.overrideWithValue(storage)})
                : std::make_unique<test::ContentFixture>(
                      content, std::vector<Override>{localStorageProvider.overrideWithValue(storage)});
        test::ContentFixture &f = *fixture;
        test::await(storage->init());
        QStringList snackbars;
        // The list is declared before the subscription that fills it, so the subscription ends
        // first when the round is over.
        Subscription told = test::recordSnackbars(f.container, snackbars);
        QMainWindow main;
        // The menu is created empty here. The export action looked up further down is put there by
        // the app, not by the test.
        main.menuBar()->addMenu("&File")->setObjectName("menuFile");
        main.setCentralWidget(new AppRoot(f.container, std::make_shared<RouteStackKey>()));
        main.resize(1000, 700);
        main.show();
        test::finishAnimations(&main);
        QMenu *file = main.findChild<QMenu *>("menuFile");
        ASSERT_NE(file, nullptr);
        QAction *exporting = nullptr;
        for (QAction *action : file->actions())
            if (action->text() == "&Export My Notes and Marks...")
                exporting = action;
        ASSERT_NE(exporting, nullptr);
        exporting->trigger();
        if (!withData) {
            // The action reports its result later, so the test waits for a message. The exact
            // comparison that follows also means that just one snackbar was shown.
            ASSERT_TRUE(test::waitUntil([&] { return !snackbars.isEmpty(); }));
            EXPECT_EQ(snackbars, QStringList{"There is nothing to export yet: no notes, marks or bookmarks"});
            EXPECT_EQ(test::openedFileDialog(), nullptr) << "no dialog for nothing";
            continue;
        }
        ASSERT_TRUE(test::waitUntil([&] { return test::openedFileDialog() != nullptr; }));
        QFileDialog *dialog = test::openedFileDialog();
        EXPECT_EQ(dialog->nameFilters(),
                  (QStringList{"Markdown (*.md)", "HTML (*.html)", "Quillory data, for Import (*.json)"}));
        QTemporaryDir dir;
        // Emitting the signal stands in for choosing a file by hand, and the .json ending picks
        // the format. The dialog does not close by itself this way, hence the close() below.
        Q_EMIT dialog->fileSelected(dir.filePath("mine.json"));
        ASSERT_TRUE(test::waitUntil([&] { return !snackbars.isEmpty(); }));
        EXPECT_EQ(snackbars.last(), "Your notes and marks were exported to " + dir.filePath("mine.json"));
        dialog->close();
        // The file written through the menu is imported into a plain home, which shows that it is
        // complete and not merely present.
        test::ContentFixture fresh(content);
        test::await(importReaderDataFile(fresh.db, dir.filePath("mine.json")));
        EXPECT_EQ(userRows(fresh), userRows(f));
    }
}
