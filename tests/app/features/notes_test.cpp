// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/features/bookmarks/bookmarks_controller.h"
#include "app/features/bookmarks/bookmarks_service.h"
#include "app/features/bookmarks/bookmarks_view.h"
#include "app/features/home/home_controller.h"
#include "app/features/notes/notes_controller.h"
#include "app/features/notes/notes_export.h"
#include "app/features/notes/notes_service.h"
#include "app/features/notes/notes_view.h"
#include "app/shared/views/textfield.h"
#include "app/utils/event_bus.h"
#include "app/features/updates/updates_controller.h"
#include "app/shared/services/api_client.h"
#include "app/shared/services/device_service.h"
#include "publisher_server/publisher.h"
#include "support/content_fixture.h"
#include "support/screen_actions.h"
#include "support/small_disk.h"
#include "support/snackbars.h"

#include <QApplication>
#include <QFileDialog>
#include <QProcess>
#include <QPushButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace qly;

namespace {

// Kale (100) and Cabbage (101) sit under topic 6. The tests rely on these ids, and on 4040
// belonging to no topic.
const QByteArray rows = R"sql(
INSERT INTO xenon_data (id, parent, title, body) VALUES
 (6, 0, 'Plant Foods', '<p>Plants</p>'), (100, 6, 'Kale', '<p>Kale.</p>'), (101, 6, 'Cabbage', '<p>Cabbage.</p>');
)sql";

// A database failure on every new note, as a full disk would give.
const char *failingInserts =
    "CREATE TRIGGER no_room BEFORE INSERT ON xenon_note BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END";

// Keeps the order of the notes, so a comparison with a literal list checks order as well as
// content.
QStringList texts(const QList<Note> &notes)
{
    QStringList result;
    for (const Note &n : notes)
        result << n.text();
    return result;
}

QList<std::pair<qint64, QString>> items(const QList<RawTopic> &topics)
{
    QList<std::pair<qint64, QString>> result;
    for (const RawTopic &t : topics)
        result << std::pair{t.id(), t.title()};
    return result;
}

// Every snackbar and every notes refresh sent on the bus.
struct BusWatch {
    QStringList snackbars;
    int refreshes = 0;
    // Held as members so that both subscriptions last as long as the lists they fill. The handlers
    // capture this, so a BusWatch has to stay where it was constructed.
    Subscription a, b;
    explicit BusWatch(ProviderContainer &c)
    {
        auto bus = c.read(eventBusProvider);
        a = bus->on<NavigationEvent>([this](const NavigationEvent &e) {
            // The bus carries other kinds of navigation event too; the kind is checked before the
            // snackbar is dereferenced.
            if (e.kind() == NavigationEvent::Kind::snackBar)
                snackbars << e.snackbar()->text();
        });
        b = bus->on<NotesRefreshEvent>([this](const NotesRefreshEvent &) { ++refreshes; });
    }
};

} // namespace

TEST(Notes, TheServiceStoresTextsUnchangedButTrimmedAndListsEveryTopicsNotes)
{
    test::ContentFixture f(rows);
    LocalDbNotesServiceImpl service(f.db);
    const QString longText = QString(100000, QChar('n'));
    // Quotes would break SQL put together from strings, the tags and the entity would change if
    // read as HTML, and the plant lies outside the 16-bit range, so it takes two QChars.
    const QString hostile = "She said \"don't\" <b>&amp;</b> \U0001F33F";
    const QDateTime before = QDateTime::currentDateTime();
    for (const QString &text : {QString("  \n first line\n second line \t"), hostile, longText})
        test::await(service.addNote(NoteAddState(100, text)));
    test::await(service.addNote(NoteAddState(101, "cabbage")));
    test::await(service.addNote(NoteAddState(101, "cabbage")));            // the same text twice
    test::await(service.addNote(NoteAddState(4040, "a topic that left"))); // no such topic

    const QList<Note> kale = test::await(service.getNotesByTopic(100));
    EXPECT_EQ(texts(kale), (QStringList{"first line\n second line", hostile, longText}))
        << "outer white space goes, inner line breaks and everything else stay";
    for (const Note &n : kale) {
        // The lower bound gives one millisecond of slack, and the upper bound is read anew for
        // each note.
        EXPECT_GE(n.created(), before.addMSecs(-1));
        EXPECT_LE(n.created(), QDateTime::currentDateTime());
        EXPECT_EQ(n.created().timeSpec(), Qt::LocalTime);
    }
    const auto listed = items(test::await(service.getNoteTopics()));
    QList<qint64> ids;
    for (const auto &item : listed)
        ids << item.first;
    // Six notes were written and five are listed: the two equal "cabbage" notes share one row,
    // while Kale's three different texts each keep theirs.
    EXPECT_EQ(ids, (QList<qint64>{4040, 101, 100, 100, 100}))
        << "highest topic first, equal texts once, the missing topic's note listed too";
    const QList<NoteEntry> entries = test::await(service.getNoteEntries());
    // The entry's parts are topic id, text, title and whether the topic is gone. A note added when
    // its topic was already missing has no stored title to fall back on, hence "Untitled".
    EXPECT_EQ(entries.first(), (NoteEntry{4040, "a topic that left", "Untitled", true}))
        << "marked, with no title to give";
    EXPECT_EQ(entries.at(1), (NoteEntry{101, "cabbage", "Cabbage", false}));
    // Membership is checked rather than position, so the order of notes within one topic is left
    // open here.
    for (const QString &text : {QString("first line\n second line"), hostile, longText})
        EXPECT_TRUE(listed.contains(std::pair<qint64, QString>{100, text})) << text.left(20).toStdString();
    EXPECT_EQ(test::await(f.db->rawQuery("SELECT id FROM xenon_note WHERE data_id = 4040")).size(), 1)
        << "its row stays";

    // Index 1 is the hostile text, the second note added. Deleting goes by the note's own id, so
    // its two neighbours under the same topic remain.
    test::await(service.deleteNote(kale.at(1).id()));
    EXPECT_EQ(texts(test::await(service.getNotesByTopic(100))), (QStringList{"first line\n second line", longText}));
    // Deleting by topic removes both "cabbage" rows, although the list showed them as one.
    test::await(service.deleteNoteByTopic(101));
    EXPECT_TRUE(test::await(service.getNotesByTopic(101)).isEmpty());
    EXPECT_EQ(test::await(service.getNotesByTopic(100)).size(), 2) << "other topics keep theirs";
}

TEST(Notes, RecordsAndDatesReadAndWriteTheStoredForm)
{
    // The 123 at the end makes a loss of milliseconds visible; a time in whole seconds would
    // survive such a loss unnoticed.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::LocalTime);
    const Note note(7, "Quote \"me\"", when);
    EXPECT_EQ(note.toJson().value("date").toInteger(), 1700000000123);
    EXPECT_EQ(Note::fromJson(note.toJson()), note);
    EXPECT_EQ(note.toString(), "Note(id: 7, text: Quote \"me\", created: " + when.toString(Qt::ISODateWithMs) + ")");
    EXPECT_EQ(NoteAddState(5).toString(), "NoteAddState(title: , topicId: 5)");
    // copyWith changes the text and keeps the topic id.
    EXPECT_EQ(NoteAddState(5).copyWith("x"), NoteAddState(5, "x"));
    EXPECT_EQ(qHash(NoteAddState(5, "x")), qHash(NoteAddState(5, "x")));

    // Each object has a single fault, so a throw can be put down to that fault. The id 1.5 is
    // there because JSON numbers may be fractions, and cutting it to 1 would point at another
    // note.
    struct Case {
        QJsonObject json;
        const char *why;
    } broken[] = {
        {{{"id", 1}, {"text", "t"}}, "no date"},
        {{{"id", 1}, {"date", 5}}, "no text"},
        {{{"id", 1.5}, {"text", "t"}, {"date", 5}}, "an id that is not whole"},
        {{{"id", 1}, {"text", "t"}, {"date", "yesterday"}}, "a date that is not a number"},
    };
    for (const Case &c : broken)
        EXPECT_THROW(Note::fromJson(c.json), std::invalid_argument) << c.why;
    // The field has the right type but lies too far out, so the exception differs from the one for
    // malformed records. The line after it shows that the negative limit itself is still accepted.
    EXPECT_THROW(Note::fromJson({{"id", 1}, {"text", "t"}, {"date", 8.7e15}}), std::out_of_range)
        << "beyond what a calendar holds";
    EXPECT_NO_THROW(DateTimeConverter::fromJson(-DateTimeConverter::maxMilliseconds));
}

TEST(Notes, TheControllerRefusesEmptyNotesAndRefreshesBothListsAfterEachChange)
{
    test::ContentFixture f(rows);
    BusWatch bus(f.container);
    auto notes = f.container.read(notesControllerProvider);
    // The listeners write into these two values, which are declared before the subscriptions so
    // that they are destroyed after them.
    AsyncValue<QList<Note>> kale;
    AsyncValue<QList<RawTopic>> topics;
    Subscription a = f.container.listen(
        notesByTopicProvider(100), [&](const AsyncValue<QList<Note>> &v) { kale = v; }, true);
    Subscription b = f.container.listen(
        noteTopicsProvider, [&](const AsyncValue<QList<RawTopic>> &v) { topics = v; }, true);
    // Both lists must have loaded once before anything changes; otherwise a late first load could
    // pass for a refresh.
    ASSERT_TRUE(test::waitUntil([&] { return kale.hasValue() && topics.hasValue(); }));

    for (const QString &empty : {QString(), QString(" \n\t ")}) {
        EXPECT_EQ(test::failureMessage(notes->addNote(NoteAddState(100, empty))), "Write a note first");
    }
    // Gives queued events time to arrive, so that a refresh count of 0 means none was sent rather
    // than none yet.
    test::settle();
    EXPECT_EQ(bus.snackbars, (QStringList{"Write a note first", "Write a note first"}));
    EXPECT_EQ(bus.refreshes, 0);
    EXPECT_TRUE(test::await(f.db->rawQuery("SELECT id FROM xenon_note")).isEmpty());

    test::await(notes->addNote(NoteAddState(100, "Rich in vitamin K")));
    ASSERT_TRUE(test::waitUntil([&] {
        return kale.hasValue() && texts(kale.value()) == QStringList{"Rich in vitamin K"};
    })) << "the topic's list follows without any other action";
    ASSERT_TRUE(test::waitUntil([&] { return topics.hasValue() && topics.value().size() == 1; }))
        << "so does the list of topics";
    test::await(notes->addNote(NoteAddState(100, "Bitter")));
    ASSERT_TRUE(test::waitUntil([&] { return kale.hasValue() && kale.value().size() == 2; }));
    // The first entry is the vitamin K note, as the list runs in the order of adding, so "Bitter"
    // is what remains.
    test::await(notes->deleteNote(kale.value().first().id()));
    ASSERT_TRUE(test::waitUntil([&] { return kale.hasValue() && texts(kale.value()) == QStringList{"Bitter"}; }));
    test::await(notes->deleteNoteByTopic(100));
    ASSERT_TRUE(test::waitUntil([&] { return kale.hasValue() && kale.value().isEmpty(); }));
    ASSERT_TRUE(test::waitUntil([&] { return topics.hasValue() && topics.value().isEmpty(); }));
    // Two adds, one deletion by note and one by topic make four refreshes; the two refused notes
    // added none.
    EXPECT_EQ(bus.refreshes, 4);

    // A database failure: the reader is told, no event is sent, and the failure is passed on.
    test::await(f.db->rawQuery(failingInserts));
    // failureMessage gives "no failure" when the task succeeds. The wording of the database's own
    // error is deliberately not pinned.
    EXPECT_NE(test::failureMessage(notes->addNote(NoteAddState(100, "lost?"))), "no failure");
    test::settle();
    EXPECT_EQ(bus.refreshes, 4);
    // Two refusals and one database failure make three messages.
    EXPECT_EQ(bus.snackbars.size(), 3);
}

TEST(Notes, TheSidePanelAndTheNotesPanelWriteListAndDelete)
{
    test::ContentFixture f(rows);
    BusWatch bus(f.container);
    // Three views share one container: the panel lists every topic's notes, the list shows topic
    // 100 alone, and the entry field starts on topic 101. They can learn of each other's changes
    // only through that container.
    NotesView panel(f.container);
    panel.resize(300, 400);
    panel.show();
    NotesList list(f.container, 100);
    list.resize(300, 400);
    list.show();
    NotesAddView entry(f.container, 101);
    entry.resize(300, 120);
    entry.show();
    ASSERT_TRUE(
        test::waitUntil([&] { return panel.message() == "No notes currently saved" && list.message() == "No notes"; }));

    // Typed while one topic is shown, sent while another is: it goes to the second.
    auto *editor = qobject_cast<QPlainTextEdit *>(entry.field()->editor());
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    QTest::keyClicks(editor, "Steam it, \"lightly\"");
    // Each keystroke reaches the state at once, together with the topic shown at that moment.
    EXPECT_EQ(entry.state(), NoteAddState(101, "Steam it, \"lightly\""));
    // The field is labelled, and the label stays while there is text.
    QStringList labels;
    // Hidden labels are skipped, since the point is what the reader can see while the field holds
    // text.
    for (QLabel *label : entry.findChildren<QLabel *>())
        if (label->isVisible())
            labels << label->text();
    EXPECT_TRUE(labels.contains("Write a note")) << labels.join(" | ").toStdString();
    EXPECT_TRUE(editor->placeholderText().isEmpty()) << "a label, not a placeholder that goes";
    NotesSidebarHeader header(f.container);
    EXPECT_EQ(header.findChild<QLabel *>()->font().pixelSize(), 22) << "the large title style";
    // The property is set as a qint64, the type of a topic id. Changing it redirects the text
    // already typed: the note goes to Kale, although it was begun under Cabbage.
    entry.setProperty("topicId", qint64(100));
    EXPECT_EQ(entry.state(), NoteAddState(100, "Steam it, \"lightly\"")) << "the text stays";
    entry.field()->suffixButton()->click();
    // Checked without waiting: the field empties when the note is sent, not when the database has
    // answered.
    EXPECT_EQ(entry.field()->text(), "") << "cleared at once";
    EXPECT_EQ(entry.state().title(), "");
    ASSERT_TRUE(test::waitUntil([&] { return list.rowTexts() == QStringList{"Steam it, \"lightly\""}; }));
    ASSERT_TRUE(test::waitUntil([&] { return panel.rowTexts() == QStringList{"Steam it, \"lightly\""}; }));
    // The expected date is written in US English whatever the locale of the machine, as the view
    // does.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    ASSERT_EQ(list.secondLines().size(), 1);
    EXPECT_EQ(list.secondLines().first(), english.toString(QDate::currentDate(), "MMM, dd, yyyy"));

    // Ctrl+Return sends too; Return alone starts a new line.
    QTest::keyClicks(editor, "Raw");
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, "in salads");
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    // The second row proves that Ctrl+Return sent the text, and its line break proves that the
    // plain Return before it did not.
    ASSERT_TRUE(test::waitUntil([&] { return list.rowTexts().size() == 2; }));
    EXPECT_EQ(list.rowTexts().last(), "Raw\nin salads");

    // A failed add gives the text back, unless something new was typed meanwhile.
    test::await(f.db->rawQuery(failingInserts));
    QTest::keyClicks(editor, "Keep me");
    // The database's one worker is busy for a while: the add cannot fail before the check.
    auto busy = [&] {
        return f.db->rawQuery(
            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000000) SELECT count(*) FROM c");
    };
    // A QCoro task starts running when it is called, so this count to three million is already
    // queued when submit() adds its insert behind it. The task is kept in a variable but not
    // awaited.
    QCoro::Task<DbRows> first = busy();
    entry.submit();
    EXPECT_EQ(entry.field()->text(), "");
    // Once the insert fails, the text returns to both the field and the state, so the reader can
    // send it again.
    ASSERT_TRUE(test::waitUntil([&] { return entry.field()->text() == "Keep me"; }));
    EXPECT_EQ(entry.state().title(), "Keep me");
    QCoro::Task<DbRows> second = busy();
    // The field still holds "Keep me" from the first failure. Submitting clears it and "newer" is
    // typed while the insert waits; this time the failure must not overwrite what is in the field.
    entry.submit();
    QTest::keyClicks(editor, "newer");
    ASSERT_TRUE(test::waitUntil([&] { return bus.snackbars.size() == 2; })) << "both adds failed";
    // Settling after the second message leaves time for a wrongly restored text to show up before
    // the field is checked.
    test::settle();
    EXPECT_EQ(entry.field()->text(), "newer");
    // Without this, the trigger would make the later adds fail as well.
    test::await(f.db->rawQuery("DROP TRIGGER no_room"));

    // The side panel's icon deletes one note; the notes panel's deletes the topic's notes.
    test::await(f.container.read(notesServiceProvider)->addNote(NoteAddState(101, "Cabbage note")));
    // The note was added through the service directly, past the controller, so the test sends the
    // refresh that tells the views to reload.
    f.container.read(eventBusProvider)->emit(NotesRefreshEvent());
    // Kale's two notes and the new Cabbage note.
    ASSERT_TRUE(test::waitUntil([&] { return panel.rowTexts().size() == 3; }));
    // A click on a row's delete icon, as the mouse gives it.
    auto clickDelete = [](NoteRowsView &view, int row) {
        const QRect icon = view.deleteIconRect(row);
        // A click outside the visible part would miss the icon. An ASSERT inside a lambda leaves
        // only the lambda, so after a failure here the test itself goes on.
        ASSERT_TRUE(view.list()->viewport()->rect().contains(icon)) << "row " << row << " shows its icon";
        QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {}, icon.center());
    };
    clickDelete(list, 0);
    ASSERT_TRUE(test::waitUntil([&] { return list.rowTexts() == QStringList{"Raw\nin salads"}; }));
    ASSERT_TRUE(test::waitUntil([&] {
        return panel.rowTexts() == (QStringList{"Cabbage note", "Raw in salads"});
    })) << "one row per topic and text, the highest topic first; line breaks read as spaces";
    // Row 1 stands for topic 100, so its icon empties Kale's side list too.
    clickDelete(panel, 1); // Kale's row
    ASSERT_TRUE(test::waitUntil([&] { return list.message() == "No notes"; }));
    ASSERT_TRUE(test::waitUntil([&] { return panel.rowTexts() == QStringList{"Cabbage note"}; }));

    // Whatever the reader writes is shown as written, however long.
    const QString hostile = "<b>not bold</b> & \"quotes\" 'too'\n🌿 " + QString(100000, QChar('x'));
    test::await(f.container.read(notesServiceProvider)->addNote(NoteAddState(100, hostile)));
    f.container.read(eventBusProvider)->emit(NotesRefreshEvent());
    // The side list gives the text back in full, line break included, while the panel flattens the
    // break to a space; that is why only the beginning is compared there.
    ASSERT_TRUE(test::waitUntil([&] { return list.rowTexts() == QStringList{hostile}; }));
    ASSERT_TRUE(test::waitUntil([&] { return panel.rowTexts().size() == 2; }));
    EXPECT_TRUE(panel.rowTexts().last().startsWith("<b>not bold</b> & \"quotes\" 'too' 🌿 xxx"));

    // A tap on a row opens its topic with the notes side panel.
    const QRect row = panel.list()->visualRect(panel.list()->model()->index(0, 0)); // Cabbage's
    // visualRect is empty for a row that is not laid out, and a click aimed at its centre would
    // then prove nothing.
    ASSERT_FALSE(row.isEmpty());
    // An x of 20 hits the text near the left edge and not the delete icon, which would remove the
    // notes instead of opening the topic.
    QTest::mouseClick(panel.list()->viewport(), Qt::LeftButton, {}, QPoint(20, row.center().y()));
    EXPECT_EQ(f.tabs(), QList<OpenedTab>{OpenedTab({101}, 0)});
    EXPECT_TRUE(f.home->state().notesSidebarOpen);
}

namespace {

// Stands in for the real device lookup, so requests carry the same fixed details on any machine.
QCoro::Task<Device> readerDevice()
{
    co_return Device{"machine-1", "test", OS::linux};
}

// Looks a topic up by title and takes the lowest id if several share it. With no match, value(0)
// yields an empty row and the result is 0, which callers must check.
qint64 shippedTopic(test::ShippedContent &c, const QString &title)
{
    return test::await(
               c.db->rawQuery("SELECT id FROM xenon_data WHERE title = ? ORDER BY id LIMIT 1", QVariantList() << title))
        .value(0)
        .value("id")
        .toLongLong();
}

// Reads the key that says which update the database is at. The publisher's step must start from
// this value, and after the update it must read "rows-1".
QString updateKey(const std::shared_ptr<LocalDbSqliteImpl> &db)
{
    return test::await(db->rawQuery("SELECT val FROM xenon_config WHERE key = 'updatekey'"))
        .value(0)
        .value("val")
        .toString();
}

// Joins the rows in the order shown, so one string comparison covers text, marks and order.
QString bookmarkRows(const BookmarksView &view)
{
    QStringList shown;
    for (int row = 0; row < view.list()->model()->rowCount(); ++row)
        shown << view.list()->model()->index(row, 0).data().toString();
    return shown.join(" | ");
}

} // namespace

// The reader's sequence: notes and bookmarks on shipped topics, then the publisher's update
// deletes one topic, renumbers another and renames a third.
TEST(NotesAndBookmarks, AnUpdateThatDeletesOrRenumbersTheirTopicsLeavesThemListedMarkedDeletableAndExported)
{
    QTemporaryDir dir;
    // Made first, so that the server outlives the workspace that talks to it.
    std::unique_ptr<publisher::PublisherServer> server;
    // The provider override captures this pointer by reference and returns what it holds when the
    // provider is read. The real client must therefore be in place before the update is
    // downloaded.
    std::shared_ptr<ApiClient> client;
    quint16 port = 0;
    // Writes an update set with a single step, from the given key to "rows-1", and starts a server
    // on it. Port 0 lets the system choose a free port, and the outer variable receives the number
    // for the client's address.
    auto serve = [&](const QString &from, const QStringList &statements) {
        QFile set(dir.filePath("updates.json"));
        ASSERT_TRUE(set.open(QIODevice::WriteOnly));
        set.write(QJsonDocument(
                      QJsonObject{{"steps", QJsonArray{QJsonObject{{"from", from},
                                                                   {"to", "rows-1"},
                                                                   {"data", QJsonArray::fromStringList(statements)}}}}})
                      .toJson());
        set.close();
        server = std::make_unique<publisher::PublisherServer>(publisher::readUpdateSet(set.fileName()),
                                                              dir.filePath("feedback.jsonl"));
        port = server->start(0);
        ASSERT_NE(port, 0);
    };
    client = std::make_shared<ApiClient>(QUrl("http://127.0.0.1:1/api/"), readerDevice); // replaced below
    test::ShippedContent c({baseApiClientProvider.overrideWith([&](Ref &) { return client; })});
    const qint64 kale = shippedTopic(c, "Kale (cabbage)");
    const qint64 garlic = shippedTopic(c, "Garlic");
    const qint64 turmeric = shippedTopic(c, "Turmeric");
    // An id of 0 means the title was not found; the statements below would then match no topic.
    ASSERT_TRUE(kale && garlic && turmeric);
    // Maps the id into 990000 to 990999: an id of 1234, say, would become 990234. The query after
    // it makes sure the new id is still free.
    const qint64 renumbered = 990000 + garlic % 1000;
    ASSERT_TRUE(
        test::await(c.db->rawQuery("SELECT id FROM xenon_data WHERE id = ?", QVariantList() << renumbered)).isEmpty());
    // The step starts from the key the database holds now, so the update applies to it. Kale is
    // deleted, Garlic moves to another id and Turmeric keeps its id under a new title.
    serve(updateKey(c.db), {QString("DELETE FROM xenon_data WHERE id = %1").arg(kale),
                            QString("UPDATE xenon_data SET id = %1 WHERE id = %2").arg(renumbered).arg(garlic),
                            QString("UPDATE xenon_data SET title = 'Turmeric root' WHERE id = %1").arg(turmeric)});
    client = std::make_shared<ApiClient>(QUrl(QString("http://127.0.0.1:%1/api/").arg(port)), readerDevice);

    QStringList snackbars;
    Subscription told = test::recordSnackbars(c.container, snackbars);
    auto notes = c.container.read(notesControllerProvider);
    // Notes and bookmarks are saved before the update, while the topics still exist, so their
    // titles can be kept with the rows.
    test::await(notes->addNote(NoteAddState(kale, "Steam it lightly")));
    test::await(notes->addNote(NoteAddState(garlic, "Crush and wait ten minutes")));
    test::await(notes->addNote(NoteAddState(turmeric, "With black pepper")));
    NotesView notesPanel(c.container);
    notesPanel.resize(360, 500);
    notesPanel.show();
    BookmarksView bookmarksPanel(c.container);
    bookmarksPanel.resize(360, 500);
    bookmarksPanel.show();
    auto bookmarks = c.container.read(bookmarksControllerProvider);
    // The order of adding matters below, because the bookmarks panel lists the newest first.
    for (const qint64 topic : {kale, garlic, turmeric})
        test::await(bookmarks->addBookmark(topic));
    ASSERT_TRUE(test::waitUntil([&] { return notesPanel.rowTexts().size() == 3; }));
    ASSERT_TRUE(test::waitUntil([&] { return bookmarksPanel.list()->model()->rowCount() == 3; }));

    test::await(c.container.read(updatesControllerProvider)->downloadUpdates());
    // Confirms that the update was really applied. If it was not, the snackbars collected so far
    // are printed to explain why.
    ASSERT_EQ(updateKey(c.db), "rows-1") << snackbars.join(" | ").toStdString();
    // Garlic counts as gone too: its content lives on under the new id, but the note and the
    // bookmark still point to the old one.
    ASSERT_TRUE(
        test::await(c.db->rawQuery("SELECT id FROM xenon_data WHERE id IN (?, ?)", QVariantList() << kale << garlic))
            .isEmpty());

    // Every row is still listed: gone topics under the titles they had, marked; the renamed
    // topic under its new title, unmarked.
    const QString mark = " \u2014 no longer in the encyclopedia";
    // The new title is the sign that the panel has reloaded after the update; reading the lines
    // earlier could catch the old ones.
    ASSERT_TRUE(test::waitUntil([&] { return notesPanel.secondLines().contains("Turmeric root"); }))
        << notesPanel.secondLines().join(" | ").toStdString() << notesPanel.message().toStdString();
    const QStringList lines = notesPanel.secondLines();
    // Compared as sets, so the order of the ids in the shipped content plays no part.
    EXPECT_EQ(QSet<QString>(lines.begin(), lines.end()),
              (QSet<QString>{"Kale (cabbage)" + mark, "Garlic" + mark, "Turmeric root"}));
    ASSERT_TRUE(test::waitUntil([&] { return bookmarkRows(bookmarksPanel).contains("Turmeric root"); }))
        << bookmarkRows(bookmarksPanel).toStdString();
    // Newest first: Turmeric was bookmarked last and Kale first. The Garlic row at index 1 is used
    // for the clicks below.
    EXPECT_EQ(bookmarkRows(bookmarksPanel),
              "Turmeric root | Garlic (no longer in the encyclopedia) | Kale (cabbage) (no longer in the encyclopedia)");

    // The export holds every note, each under its topic's heading.
    const QString exported = dir.filePath("notes.md");
    test::await(writeNotes(c.container.read(notesServiceProvider), exported));
    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString markdown = QString::fromUtf8(file.readAll());
    // The line breaks on both sides pin the whole heading, so a missing mark on a gone topic or a
    // stray one on Turmeric fails.
    for (const char *expected : {"\n## Kale (cabbage) (no longer in the encyclopedia)\n", "Steam it lightly",
                                 "\n## Garlic (no longer in the encyclopedia)\n", "Crush and wait ten minutes",
                                 "\n## Turmeric root\n", "With black pepper"})
        EXPECT_TRUE(markdown.contains(expected)) << expected << "\n" << markdown.toStdString();

    // A tap on a gone topic's row opens nothing and says why; on a present one it opens.
    const QList<OpenedTab> before = c.home->state().openedTabs;
    // The row is found by its marked second line, and a missing line gives -1, which the next
    // check stops before it is used as a row.
    const int kaleNote = static_cast<int>(notesPanel.secondLines().indexOf("Kale (cabbage)" + mark));
    ASSERT_GE(kaleNote, 0);
    const QRect noteRow = notesPanel.list()->visualRect(notesPanel.list()->model()->index(kaleNote, 0));
    QTest::mouseClick(notesPanel.list()->viewport(), Qt::LeftButton, {}, QPoint(20, noteRow.center().y()));
    // The list is tested for emptiness first, because last() may not be called on an empty one.
    ASSERT_TRUE(test::waitUntil(
        [&] { return !snackbars.isEmpty() && snackbars.last().contains("no longer in the encyclopedia"); }));
    EXPECT_TRUE(snackbars.last().startsWith("\"Kale (cabbage)\" is no longer")) << snackbars.last().toStdString();
    const QRect bookmarkRow = bookmarksPanel.list()->visualRect(bookmarksPanel.list()->model()->index(1, 0)); // Garlic
    QTest::mouseClick(bookmarksPanel.list()->viewport(), Qt::LeftButton, {}, bookmarkRow.center());
    ASSERT_TRUE(test::waitUntil([&] { return snackbars.last().startsWith("\"Garlic\" is no longer"); }))
        << snackbars.last().toStdString();
    // A double click must open nothing either; the short settling afterwards gives a wrongly
    // opened tab time to appear.
    QTest::mouseDClick(bookmarksPanel.list()->viewport(), Qt::LeftButton, {}, bookmarkRow.center());
    test::settle(20);
    EXPECT_EQ(c.home->state().openedTabs, before) << "no tab, empty or not, for a topic that is gone";

    // Both kinds of row are deleted as the reader deletes them: the note row's icon, the
    // bookmark's Delete key.
    QTest::mouseClick(notesPanel.list()->viewport(), Qt::LeftButton, {}, notesPanel.deleteIconRect(kaleNote).center());
    ASSERT_TRUE(test::waitUntil([&] { return notesPanel.rowTexts().size() == 2; }));
    EXPECT_FALSE(notesPanel.secondLines().contains("Kale (cabbage)" + mark));
    bookmarksPanel.list()->setFocus();
    EXPECT_EQ(bookmarksPanel.list()->currentIndex().row(), 1) << "the tapped row is the current one";
    // The Delete key acts on the current row, which the earlier clicks set to Garlic; the list
    // needs the focus to receive the key.
    QTest::keyClick(bookmarksPanel.list(), Qt::Key_Delete);
    ASSERT_TRUE(test::waitUntil([&] { return bookmarksPanel.list()->model()->rowCount() == 2; }));
    EXPECT_EQ(bookmarkRows(bookmarksPanel), "Turmeric root | Kale (cabbage) (no longer in the encyclopedia)");
    // The views could hide a row without deleting it, so the tables are asked as well, under the
    // old ids the rows were saved with.
    EXPECT_TRUE(
        test::await(c.db->rawQuery("SELECT id FROM xenon_note WHERE data_id = ?", QVariantList() << kale)).isEmpty());
    EXPECT_TRUE(test::await(c.db->rawQuery("SELECT id FROM xenon_bookmark WHERE data_id = ?", QVariantList() << garlic))
                    .isEmpty());

    // The present topic still opens from its row.
    const int turmericNote = static_cast<int>(notesPanel.secondLines().indexOf("Turmeric root"));
    ASSERT_GE(turmericNote, 0);
    const QRect present = notesPanel.list()->visualRect(notesPanel.list()->model()->index(turmericNote, 0));
    QTest::mouseClick(notesPanel.list()->viewport(), Qt::LeftButton, {}, QPoint(20, present.center().y()));
    ASSERT_TRUE(test::waitUntil([&] {
        const QList<OpenedTab> tabs = c.home->state().openedTabs;
        return !tabs.isEmpty() && tabs.first().topics().contains(turmeric);
    }));
}

// A file written before the rows kept their topic's title: it opens, gets the column, and keeps
// every note and bookmark, those of topics gone before the change among them.
TEST(NotesAndBookmarks, AFileFromBeforeStoredTitlesOpensAndKeepsItsRows)
{
    // The rows are inserted without a title, as older files hold them. In each table one row
    // refers to an existing topic and one to 4040, which has none.
    test::ContentFixture f(QByteArray(rows) + R"sql(
INSERT INTO xenon_note (text, date, data_id) VALUES ('leafy', 1700000000000, 100), ('gone before', 1700000000000, 4040);
INSERT INTO xenon_bookmark (data_id, created) VALUES (101, '2023-01-01'), (4040, '2023-01-02');
)sql");
    for (const char *table : {"xenon_note", "xenon_bookmark"})
        EXPECT_EQ(test::await(f.db->rawQuery(
                                  QString("SELECT name FROM pragma_table_info('%1') WHERE name = 'title'").arg(table)))
                      .size(),
                  1)
            << table;
    // The topic behind the second note is missing, so its title stays null; the views turn that
    // into "Untitled".
    EXPECT_EQ(test::await(f.db->rawQuery("SELECT title FROM xenon_note ORDER BY id")),
              (DbRows{{{"title", "Kale"}}, {{"title", QVariant()}}}))
        << "filled from the topics that are there";
    LocalDbNotesServiceImpl notes(f.db);
    LocalDbBookmarkServiceImpl bookmarks(f.db);
    EXPECT_EQ(test::await(notes.getNoteEntries()),
              (QList<NoteEntry>{{4040, "gone before", "Untitled", true}, {100, "leafy", "Kale", false}}));
    // The newest bookmark comes first. Cabbage's omits the last argument, which leaves it
    // unmarked.
    EXPECT_EQ(test::await(bookmarks.getBookmarks()),
              (QList<Bookmark>{Bookmark(2, "Untitled", 4040, true), Bookmark(1, "Cabbage", 101)}));

    // The next start finds nothing to do and writes nothing; a topic renamed meanwhile gives its
    // rows its new title, so that they keep it should the topic go later.
    const QString path = f.db->path();
    // The container and the home controller are let go before the database, so that nothing still
    // uses the file when it closes. Its path was copied beforehand.
    f.container = ProviderContainer();
    f.home.reset();
    f.homeAlive = Subscription();
    f.db.reset();
    auto reopen = [&] { return test::openContentDatabase(f.dir.filePath("asset.db"), f.dir.filePath("home")); };
    auto bytes = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray closed = bytes();
    ASSERT_FALSE(closed.isEmpty());
    // Opens the file and closes it again at once; whatever the start writes would show in the
    // bytes.
    reopen().reset();
    EXPECT_TRUE(bytes() == closed) << "already current: not written";
    {
        // The block closes this connection before the next start, because the stored titles are
        // brought up to date on opening and not when the topic is renamed.
        auto db = reopen();
        test::await(db->rawQuery("UPDATE xenon_data SET title = 'Curly kale' WHERE id = 100"));
    }
    auto db = reopen();
    EXPECT_EQ(test::await(db->rawQuery("SELECT title FROM xenon_note WHERE data_id = 100")),
              (DbRows{{{"title", "Curly kale"}}}));
    test::await(db->rawQuery("DELETE FROM xenon_data WHERE id = 100"));
    // With the topic gone, the note falls back on its stored title. That is the new one, not
    // "Kale", so the last start did copy it.
    EXPECT_EQ(test::await(LocalDbNotesServiceImpl(db).getNoteEntries()).last(),
              (NoteEntry{100, "leafy", "Curly kale", true}));
}

namespace {

// A file that cannot be opened gives a marker instead of an empty array, so it cannot be taken for
// an empty file.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

} // namespace

// An export over an earlier one on a file system with no room (or none for a new file, or none
// to write at all) leaves the earlier one exactly as it was, leaves nothing beside it, and says
// why; the reader never hears that the notes were exported.
TEST(NotesExport, AFullOrReadOnlyFileSystemKeepsThePreviousExportWholeAndSaysWhy)
{
    test::ContentFixture f(rows);
    auto notes = f.container.read(notesServiceProvider);
    test::await(notes->addNote(NoteAddState(100, "Steam it lightly")));
    // Far larger than the 16384 bytes one case leaves free, so there the write begins and then
    // runs out of room.
    test::await(notes->addNote(NoteAddState(101, QString(200000, QChar('c'))))); // more than the room left below
    // A small export is written in one go when the file closes, where a lost write went unseen.
    test::ContentFixture few(rows);
    auto fewNotes = few.container.read(notesServiceProvider);
    test::await(fewNotes->addNote(NoteAddState(100, "Steam it lightly")));
    const QByteArray previous = "# Notes\n\n## Kale\n\nthe export of last week\n";

    // Each case states how the disk is prepared and the reason the reader should see. The message
    // is the same whether space or inodes have run out.
    struct Case {
        const char *name;
        QString options;
        qint64 spare; // bytes left free after filling; -1: no filling, -2: the last free inode taken
        bool readOnly;
        QString reason;
        bool small = false;
    } cases[] = {
        {"a small export, no room at all", "size=1m", 0, false, "The disk is full", true},
        {"no room at all", "size=1m", 0, false, "The disk is full"},
        {"room for part of it", "size=1m", 16384, false, "The disk is full"},
        {"no room for a new file", "size=1m,nr_inodes=3", -2, false, "The disk is full"},
        {"a read-only file system", "size=1m", -1, true, "Read-only file system"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::SmallDisk fs(c.options);
        // If the small file system cannot be set up, the whole test is skipped with the reason,
        // not just this case.
        if (!fs.why.isEmpty())
            GTEST_SKIP() << fs.why.toStdString();
        const QString target = fs.path("notes.md");
        {
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            ASSERT_EQ(old.write(previous), previous.size());
        }
        // Readable by the group but not by others: a file created anew with default permissions
        // would usually differ, so lost permissions are noticed.
        ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        if (c.spare >= 0) {
            ASSERT_TRUE(fs.fill(c.spare));
        }
        // Of the three inodes, the root directory takes one and notes.md the second. An empty
        // filler file uses the last, so no new file can be created although there are bytes to
        // spare.
        if (c.spare == -2) {
            QFile filler(fs.path("filler"));
            ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        }
        // Turned read-only after the earlier export is in place, since that could not be written
        // otherwise.
        if (c.readOnly) {
            ASSERT_TRUE(fs.remount("ro"));
        }
        // Listed after the preparation, so that the filler counts as present and only files left
        // by the export stand out.
        const QStringList before = fs.files();

        const QString failure = test::failureMessage(writeNotes(c.small ? fewNotes : notes, target));
        EXPECT_EQ(failure, "The notes could not be written to " + QDir::toNativeSeparators(target) + ": " + c.reason);
        EXPECT_EQ(contents(target), previous) << "the earlier export, byte for byte";
        // The mask leaves out the flags for the current user, which Qt reports in addition to
        // owner, group and others.
        EXPECT_EQ(QFileInfo(target).permissions() &
                      (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther),
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        EXPECT_EQ(fs.files(), before) << "no stray file beside it";

        // Once there is room, the same export goes through and replaces it whole, keeping its
        // permissions.
        if (c.readOnly) {
            ASSERT_TRUE(fs.remount("rw"));
        }
        // Gives back the space or the inode the case used up. Where there is no filler, the call
        // fails without effect.
        QFile::remove(fs.path("filler"));
        // Always the larger set of notes, even after the small case: a little over 200000 bytes
        // fits easily into 1 MB, even with the earlier export still beside it.
        test::await(writeNotes(notes, target));
        EXPECT_TRUE(contents(target).contains("Steam it lightly"));
        EXPECT_EQ(QFileInfo(target).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::ReadGroup);
        EXPECT_EQ(fs.files(), QStringList{"notes.md"});
    }

    // As the reader meets it: the Notes panel's export onto a full disk shows the reason, and
    // never that the notes were exported.
    test::SmallDisk fs("size=1m");
    // The cases above have already mounted such a disk, so a failure at this point is an error and
    // not a reason to skip.
    ASSERT_TRUE(fs.why.isEmpty());
    const QString target = fs.path("notes.md");
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(previous);
    }
    ASSERT_TRUE(fs.fill());
    QStringList snackbars;
    Subscription told = test::recordSnackbars(few.container, snackbars);
    NotesView panel(few.container);
    panel.show();
    QTest::mouseClick(panel.exportButton(), Qt::LeftButton);
    QFileDialog *dialog = test::openedFileDialog();
    ASSERT_TRUE(dialog);
    // Emitting the signal stands for the reader's choice of file, so the dialog itself need not be
    // operated.
    Q_EMIT dialog->fileSelected(target);
    ASSERT_TRUE(test::waitUntil([&] { return !snackbars.isEmpty(); }));
    // A success message sent after the failure would arrive during this pause, and the comparison
    // with a single message would catch it.
    test::settle();
    EXPECT_EQ(snackbars, QStringList{"The notes could not be written to " + target + ": The disk is full"});
    EXPECT_EQ(contents(target), previous);
    // The filler comes from filling the disk; beyond it and the earlier export nothing may remain.
    EXPECT_EQ(fs.files(), (QStringList{"filler", "notes.md"}));
    dialog->close();
}

// On an account without a Documents folder yet, the export dialog opens in one, made for it,
// never in the folder the program was started from.
TEST(NotesExport, TheDialogOpensInTheReadersDocumentsFolder)
{
    QTemporaryDir home;
    const QByteArray previousHome = qgetenv("HOME");
    // QStandardPaths derives the Documents folder from HOME, so an empty temporary directory acts
    // as a new account.
    qputenv("HOME", home.path().toUtf8());
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Settings outside HOME could point Documents elsewhere, and the test would then look at, or
    // create, a folder in the real account.
    ASSERT_TRUE(documents.startsWith(home.path())) << documents.toStdString();
    ASSERT_FALSE(QDir(documents).exists());
    test::ContentFixture f(rows);
    NotesView panel(f.container);
    panel.show();
    QTest::mouseClick(panel.exportButton(), Qt::LeftButton);
    QFileDialog *dialog = test::openedFileDialog();
    // Put back as soon as the dialog has opened, before the checks that may end the test early, so
    // that later tests see the usual HOME.
    qputenv("HOME", previousHome);
    ASSERT_TRUE(dialog);
    // Both sides are made absolute, so two spellings of the same folder compare equal.
    EXPECT_EQ(QDir(dialog->directory()).absolutePath(), QDir(documents).absolutePath());
    EXPECT_TRUE(QDir(documents).exists());
    EXPECT_NE(QDir(dialog->directory()).absolutePath(), QDir::currentPath());
    dialog->close();
}
