// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/features/bookmarks/bookmarks_controller.h"
#include "app/features/bookmarks/bookmarks_service.h"
#include "app/features/bookmarks/bookmarks_view.h"
#include "app/features/home/home_controller.h"
#include "app/features/topic/topic_view.h"
#include "app/utils/event_bus.h"
#include "support/content_fixture.h"
#include "support/snackbars.h"

#include <QDateTime>
#include <QListView>
#include <QProcess>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qly;

namespace {

// Drives bookmarks from the database up to the widgets, over four topics kept in a throwaway
// content database. The first test calls the service directly, the second the controller, and the
// later ones click the toolbar button of a topic and read back the icon, the panel or the stored
// rows. A change made at one place reaches the others asynchronously, so nearly every step waits
// for a state before the next one acts on it. The killed-process test instead stores through a
// child program and reopens its files. Topic 102 has a NULL title on purpose, for the read that
// must fail.
const QByteArray rows = R"sql(
INSERT INTO xenon_data (id, parent, title, body) VALUES
 (6, 0, 'Plant Foods', '<p>Plants</p>'), (100, 6, 'Kale', '<p>Kale.</p>'), (101, 6, 'Cabbage', '<p>Cabbage.</p>'),
 (102, 6, NULL, '<p>No title.</p>');
)sql";

QStringList titles(const QList<Bookmark> &bookmarks)
{
    QStringList result;
    for (const Bookmark &b : bookmarks)
        result << b.title();
    return result;
}

} // namespace

// Works on the service alone, so each await ends with the database's answer and no waiting loop is
// needed. The steps build on each other's rows, so their order matters.
TEST(Bookmarks, TheServiceJoinsTheTopicsListsNewestFirstAndRemovesDuplicatesTogether)
{
    test::ContentFixture f(rows);
    LocalDbBookmarkServiceImpl service(f.db);
    EXPECT_TRUE(test::await(service.getBookmarks()).isEmpty());
    test::await(service.addBookmark(100));
    test::await(service.addBookmark(101));
    test::await(service.addBookmark(100));  // asked twice: no second row
    test::await(service.addBookmark(4040)); // a topic that is not (or no longer) there
    // The missing topic's bookmark is listed too, marked, under the only title it can have.
    EXPECT_EQ(titles(test::await(service.getBookmarks())), (QStringList{"Untitled", "Cabbage", "Kale"}));
    EXPECT_TRUE(test::await(service.getBookmarks()).first().removed());
    EXPECT_FALSE(test::await(service.getBookmarks()).last().removed());
    // A second row from an older program is still read, and goes with the first.
    test::await(f.db->rawQuery("INSERT INTO xenon_bookmark (data_id, created) VALUES (100, '2020-01-01')"));
    // The added row is dated 2020 and still heads the list, so "newest" means last inserted, not
    // the latest created value. Kale now shows twice because reading does not merge rows; only
    // adding avoids a duplicate.
    EXPECT_EQ(titles(test::await(service.getBookmarks())), (QStringList{"Kale", "Untitled", "Cabbage", "Kale"}));
    const auto kale = test::await(service.getBookmarkByData(100));
    ASSERT_TRUE(kale.has_value());
    EXPECT_EQ(*kale, Bookmark(100, "Kale", 100)) << "the lookup's id is the topic's";
    // The list shows topic 4040 as "Untitled", but the lookup by topic gives nothing for it: the
    // two reads differ for a topic that is missing.
    EXPECT_EQ(test::await(service.getBookmarkByData(4040)), std::nullopt);
    const DbRows stored = test::await(f.db->rawQuery("SELECT data_id, created FROM xenon_bookmark ORDER BY id"));
    // Five inserts were asked for and four rows remain: 100, 101, 4040 and the raw one for 100.
    // The repeated addBookmark(100) left no row.
    ASSERT_EQ(stored.size(), 4) << "the row of the missing topic stays";
    // The created column holds a bare ISO date taken in UTC. Comparing with the local date would
    // fail for part of the day in most time zones.
    EXPECT_EQ(stored.front().value("created").toString(), QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate));

    test::await(service.removeBookmark(100));
    EXPECT_EQ(titles(test::await(service.getBookmarks())), (QStringList{"Untitled", "Cabbage"}))
        << "both rows of Kale went";
    // Unlike a missing topic, which gets the title "Untitled", a topic that exists with a NULL
    // title makes the whole list unreadable. This stays the last use of the list here, since every
    // later read would throw too.
    test::await(service.addBookmark(102));
    EXPECT_THROW(test::await(service.getBookmarks()), std::invalid_argument)
        << "a topic without title cannot be a bookmark: the read fails";

    EXPECT_EQ(Bookmark(3, "Kale", 100).toString(), "Bookmark(id: 3, title: Kale, dataId: 100)");
    EXPECT_EQ(Bookmark::fromJson(Bookmark(3, "Kale", 100).toJson()), Bookmark(3, "Kale", 100));
    // The removed flag appears in the text only when it is set, so the text of an ordinary
    // bookmark is unchanged by it.
    EXPECT_EQ(Bookmark(3, "Kale", 100, true).toString(), "Bookmark(id: 3, title: Kale, dataId: 100, removed: true)");
    EXPECT_EQ(Bookmark::fromJson(Bookmark(3, "Kale", 100, true).toJson()), Bookmark(3, "Kale", 100, true));
    // The title key is absent here. Parsing has to throw rather than hand back a bookmark with an
    // empty title.
    EXPECT_THROW(Bookmark::fromJson(QJsonObject{{"id", 1}, {"data_id", 2}}), std::invalid_argument);
}

// Follows one controller through add, add and remove, while a separate lookup of topic 100 and the
// recorded snackbars show what the rest of the app gets to see.
TEST(Bookmarks, TheControllerChangesReloadsTellsTheLookupsAndToggles)
{
    test::ContentFixture f(rows);
    Subscription alive = f.container.listen(bookmarksControllerProvider, [](const auto &) {});
    auto bookmarks = f.container.read(bookmarksControllerProvider);
    QStringList snackbars;
    Subscription messages = test::recordSnackbars(f.container, snackbars);
    std::optional<Bookmark> lookup;
    Subscription kale = f.container.listen(
        bookmarkBydataProvider(100),
        [&](const AsyncValue<std::optional<Bookmark>> &v) {
            // Loading and error states are passed over, so lookup keeps the last answer while a
            // new read is under way.
            if (v.hasValue())
                lookup = v.value();
        },
        true);
    {
        // Before its list has loaded, a toggle does nothing (a controller whose load never started
        // stays loading for sure).
        auto loading = std::make_shared<BookmarksController>(f.container.read(bookmarksServiceProvider),
                                                             f.container.read(eventBusProvider));
        loading->addOrRemoveBookmark(100);
        test::settle();
        EXPECT_TRUE(snackbars.isEmpty());
        // Checked in the table as well as in the messages: a silent insert would otherwise go
        // unnoticed.
        EXPECT_TRUE(test::await(f.db->rawQuery("SELECT id FROM xenon_bookmark")).isEmpty());
    }
    // The toggle below would be ignored if it came before the list had loaded, as the block above
    // shows.
    ASSERT_TRUE(test::waitUntil([&] { return bookmarks->state().hasValue(); }));
    EXPECT_TRUE(bookmarks->state().value().isEmpty());

    bookmarks->addOrRemoveBookmark(100);
    ASSERT_TRUE(test::waitUntil([&] { return lookup.has_value(); })) << "the lookup follows";
    // The lookup and the list reload separately, so both are awaited. The list must hold Kale
    // before the later toggle of 100 can count as a removal.
    ASSERT_TRUE(
        test::waitUntil([&] { return bookmarks->state().hasValue() && bookmarks->state().value().size() == 1; }));
    test::await(bookmarks->addBookmark(101));
    ASSERT_TRUE(test::waitUntil([&] {
        return bookmarks->state().hasValue() && titles(bookmarks->state().value()) == QStringList{"Cabbage", "Kale"};
    })) << "the newest first";
    // The same call that added Kale now removes it, because the loaded list contains topic 100.
    bookmarks->addOrRemoveBookmark(100);
    ASSERT_TRUE(test::waitUntil([&] { return !lookup.has_value() || lookup == std::nullopt; }));
    // Three changes give three messages: 100 added, 101 added, 100 removed. The toggle on the
    // controller that never loaded added none.
    ASSERT_TRUE(test::waitUntil([&] { return snackbars.size() == 3; }));
    EXPECT_EQ(snackbars, (QStringList{"Topic has been Added to Bookmarks", "Topic has been Added to Bookmarks",
                                      "Topic has been Removed from Bookmarks"}));
}

// Panel and topic view share nothing here but the container, so a press on the button has to reach
// the panel through the app's own state.
TEST(Bookmarks, ThePanelListsAndOpensAndTheToolbarButtonToggles)
{
    test::ContentFixture f(rows);
    BookmarksView panel(f.container);
    panel.resize(300, 400);
    panel.show();
    ASSERT_TRUE(test::waitUntil([&] { return panel.message() == "No bookmarks"; }));

    TopicView topic(f.container, 100);
    topic.resize(700, 400);
    topic.show();
    ASSERT_TRUE(test::waitUntil([&] { return topic.toolbar() != nullptr; }));
    QToolButton *button = topic.toolbar()->item("Bookmark");
    ASSERT_NE(button, nullptr);
    // The button's text is the name of its icon, which makes the state readable without comparing
    // pixels.
    ASSERT_TRUE(test::waitUntil([&] { return button->text() == "bookmark_border"; })) << "outlined";
    EXPECT_TRUE(button->isEnabled());
    button->click();
    ASSERT_TRUE(test::waitUntil([&] { return button->text() == "bookmark"; })) << "filled";
    ASSERT_TRUE(test::waitUntil([&] { return panel.list()->model()->rowCount() == 1; }));
    EXPECT_EQ(panel.list()->model()->index(0, 0).data().toString(), "Kale");

    // A tap opens in the main tab, a double tap on a new tab.
    const QPoint row = panel.list()->visualRect(panel.list()->model()->index(0, 0)).center();
    QTest::mouseClick(panel.list()->viewport(), Qt::LeftButton, {}, row);
    ASSERT_TRUE(test::waitUntil([&] { return f.tabs() == QList<OpenedTab>{OpenedTab({100}, 0)}; }));
    // Puts another topic in the main tab first. Two clicks taken as single taps would only replace
    // 101 by 100 and leave one tab, so the count of two below proves the double tap.
    f.home->openTopic(101);
    QTest::mouseClick(panel.list()->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseClick(panel.list()->viewport(), Qt::LeftButton, {}, row);
    ASSERT_TRUE(test::waitUntil([&] { return f.tabs().size() == 2; }));
    EXPECT_EQ(f.tabs().last(), OpenedTab({100}, 0));

    button->click();
    ASSERT_TRUE(test::waitUntil([&] { return button->text() == "bookmark_border"; }));
    ASSERT_TRUE(test::waitUntil([&] { return panel.message() == "No bookmarks"; }));
}

TEST(Bookmarks, APressWhileTheLookUpLoadsWaitsForItAndNeverAddsASecondRow)
{
    test::ContentFixture f(rows);
    TopicView topic(f.container, 100);
    topic.resize(700, 400);
    topic.show();
    ASSERT_TRUE(test::waitUntil([&] { return topic.toolbar() != nullptr; }));
    QToolButton *button = topic.toolbar()->item("Bookmark");
    ASSERT_TRUE(test::waitUntil([&] { return button->text() == "bookmark_border"; }));
    // Counts in the table itself, not through the service, so a duplicate row cannot be hidden by
    // the code under test.
    auto rowsOfKale = [&] {
        return test::await(f.db->rawQuery("SELECT id FROM xenon_bookmark WHERE data_id = 100")).size();
    };

    // The database is busy with something long, and the look-up asks again behind it.
    bool slowDone = false;
    // The database and the flag are passed as parameters, not captured: the lambda object is gone
    // after this statement, while the coroutine's frame keeps its parameters. The flag is a
    // reference, so it has to outlive the query.
    auto slow = [](std::shared_ptr<LocalDb> db, bool &done) -> QCoro::Task<> {
        co_await db->rawQuery("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000000) "
                              "SELECT count(*) FROM c");
        done = true;
    }(f.db, slowDone);
    // The event makes the look-up read again, and its read has to queue behind the three million
    // recursion steps started above.
    f.container.read(eventBusProvider)->emit(BookmarksRefreshEvent());
    test::settle();
    EXPECT_TRUE(topic.toolbar()->bookmarkBusyIndicator()->isVisible())
        << "the look-up reads again, and the item shows it";
    EXPECT_FALSE(button->isVisible()) << "nothing to press on a state not known yet";
    // Shows that the checks above really ran while the database was busy. Were the query already
    // done, they would say nothing about the loading state.
    EXPECT_FALSE(slowDone);
    // Allows up to 20 seconds, since the look-up can only answer after the long query has
    // finished.
    ASSERT_TRUE(test::waitUntil([&] { return button->isVisible(); }, 20000));
    EXPECT_FALSE(topic.toolbar()->bookmarkBusyIndicator()->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return button->text() == "bookmark" && button->isVisible(); }));
    EXPECT_EQ(rowsOfKale(), 1);

    // Two quick presses: the second acts on what the first left, so the icon and the rows agree.
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return button->isVisible(); }));
    // Gives a second press that is still being worked on time to finish before the rows are
    // counted.
    test::settle(20);
    // Kale is bookmarked before the two presses, so the first removes it and the second, if it is
    // taken, adds it back. Zero rows and one row are both valid ends; two never are.
    EXPECT_LE(rowsOfKale(), 1);
    EXPECT_EQ(button->text() == "bookmark", rowsOfKale() == 1);

    // Asked to add a bookmark the topic has, the service adds nothing.
    auto controller = f.container.read(bookmarksControllerProvider);
    test::await(controller->addBookmark(100));
    test::await(controller->addBookmark(100));
    // Holds whichever way the presses ended: from zero rows the first call adds one, and from one
    // row neither call adds any.
    EXPECT_EQ(rowsOfKale(), 1);
}

// Checks durability across processes: the child reports a bookmark as stored, is killed, and a
// fresh connection must find it.
TEST(Bookmarks, AKilledProcessKeepsWhatItReportedStored)
{
    test::ContentFixture f(rows);
    const QString asset = f.dir.filePath("asset.db");
    const QString home = f.dir.filePath("home");
    f.db.reset(); // the child opens the file itself
    QProcess child;
    child.start(QStringLiteral(QLY_DURABILITY_CHILD), {asset, home, "bookmark", "101"});
    ASSERT_TRUE(child.waitForStarted());
    // Also ends when the child exits by itself, so a child that fails early is reported by the
    // next check, with its error output, instead of using up the ten seconds.
    ASSERT_TRUE(test::waitUntil(
        [&] { return child.readAllStandardOutput().contains("stored") || child.state() == QProcess::NotRunning; },
        10000));
    ASSERT_EQ(child.state(), QProcess::Running) << child.readAllStandardError().toStdString();
    child.kill(); // no chance to close anything
    // The child must be gone before the files are opened again, or its open handles and locks
    // could still affect the result.
    ASSERT_TRUE(child.waitForFinished());

    auto reopened = test::openContentDatabase(asset, home);
    LocalDbBookmarkServiceImpl service(reopened);
    EXPECT_EQ(titles(test::await(service.getBookmarks())), QStringList{"Cabbage"});
    const DbRows check = test::await(reopened->rawQuery("PRAGMA integrity_check"));
    EXPECT_EQ(check.value(0).value("integrity_check").toString(), "ok");
}

// A bookmark that cannot be stored: the toolbar tells the reader why, and its icon stays as the
// database has it.
TEST(Bookmarks, AFailingAddFromTheToolbarIsToldAndLeavesTheIconAsItWas)
{
    test::ContentFixture f(rows);
    QStringList snackbars;
    Subscription told = test::recordSnackbars(f.container, snackbars);
    // The trigger aborts each insert inside SQLite, so the failure comes up from the database as a
    // real one would, and reads keep working.
    test::await(f.db->rawQuery("CREATE TRIGGER no_bookmarks BEFORE INSERT ON xenon_bookmark "
                               "BEGIN SELECT RAISE(ABORT, 'no room for bookmarks'); END"));
    TopicView topic(f.container, 100);
    topic.resize(700, 400);
    topic.show();
    ASSERT_TRUE(test::waitUntil([&] { return topic.toolbar() != nullptr; }));
    QToolButton *button = topic.toolbar()->item("Bookmark");
    // Visible as well as outlined: the button is hidden while the look-up loads, and a press must
    // not come before its answer.
    ASSERT_TRUE(test::waitUntil([&] { return button->text() == "bookmark_border" && button->isVisible(); }));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !snackbars.isEmpty(); }));
    EXPECT_FALSE(snackbars.first().isEmpty());
    // The wording of the error is left open; it only has to be there and must not claim success.
    EXPECT_NE(snackbars.first(), "Topic has been Added to Bookmarks") << snackbars.first().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return button->isVisible(); }));
    EXPECT_EQ(button->text(), "bookmark_border");
    EXPECT_TRUE(test::await(f.db->rawQuery("SELECT id FROM xenon_bookmark")).isEmpty());
}
