// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/features/home/home_controller.h"
#include "app/features/search_list/quick_matches.h"
#include "app/features/search_list/search_list.h"
#include "app/features/search_list/search_list_controller.h"
#include "app/features/search_list/search_list_service.h"
#include "app/shared/views/textfield.h"
#include "app/utils/zone.h"
#include "support/content_fixture.h"

#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <coroutine>
#include <map>

using namespace qly;
using namespace std::chrono_literals;

namespace {

// 25 index titles under "A" (one lower-case), 3 under "C", digits, an accent and a missing title.
QByteArray indexRows()
{
    // Xenon_index starts with seven rows: three under C, the digit and accented titles that share
    // one group, a NULL title and the lower-case apricot. They all point at topic 3, so topic
    // titles play no part in the grouping.
    QByteArray sql = R"sql(
INSERT INTO xenon_data (id, parent, title, body) VALUES
 (1, 0, 'Liver', '<p>The liver filters blood.</p>'),
 (2, 0, 'Kale', '<p>Good for the liver, they say. 100% "green" and O''Brien''s favourite_leaf.</p>'),
 (3, 0, 'Beet', '<p>Red roots.</p>');
INSERT INTO xenon_index (data_id, title) VALUES
 (3, 'Cabbage'), (3, 'Carrot'), (3, 'Celery'), (3, '1-Octanol'), (3, 'Éclair'), (3, NULL), (3, 'apricot');
)sql";
    // Adds A100 to A123. With apricot that makes 25 titles under A, the one letter with more than
    // ten.
    for (int i = 0; i < 24; ++i)
        sql += QByteArray("INSERT INTO xenon_index (data_id, title) VALUES (1, 'A") + QByteArray::number(100 + i) +
               "');\n";
    return sql;
}

// The real search or index service, counting the queries it runs.
class Counting final : public SearchService {
public:
    explicit Counting(std::shared_ptr<SearchListService> inner) : m_inner(std::move(inner)) {}
    // The query is taken by value, so the coroutine frame owns its text while the inner search is
    // suspended.
    QCoro::Task<QList<RawTopic>> search(QString query) override
    {
        queries << query;
        // The local copy keeps the inner service alive across the co_await. After the suspension
        // nothing reads this object's members any more.
        auto inner = m_inner;
        co_return co_await inner->search(query);
    }
    QStringList queries;

private:
    std::shared_ptr<SearchListService> m_inner;
};

// Answers each query only when the test releases it, in any order.
class Gated final : public SearchService {
public:
    // One suspended search. The handle is filled in when the coroutine suspends, the flag when the
    // test releases it.
    struct Pending {
        std::coroutine_handle<> handle;
        bool fail = false;
    };
    struct Wait {
        Gated *gate;
        QString query;
        bool await_ready() const noexcept { return false; }
        // The query text is the key, so a second search for the same text would replace the first
        // handle. A test must release one before asking for the same text again.
        void await_suspend(std::coroutine_handle<> h) { gate->pending[query].handle = h; }
        void await_resume() const noexcept {}
    };
    QCoro::Task<QList<RawTopic>> search(QString query) override
    {
        Wait wait{this, query};
        co_await wait;
        // Read after the resumption, so it sees the flag that release() has just set. The
        // exception reaches whoever awaits the search.
        if (pending[query].fail)
            throw AppException("the database is gone");
        co_return QList<RawTopic>{RawTopic(1, query)};
    }
    // Precondition: a search for this query is suspended here. An unknown query would create an
    // entry with a null handle, and a second release would resume a coroutine that has already
    // finished.
    void release(const QString &query, bool fail = false)
    {
        // The flag must be set before resume(), because the coroutine runs on inside that call.
        // For the same reason a test can check the controller's state right after release(),
        // without waiting.
        pending[query].fail = fail;
        pending[query].handle.resume();
    }
    std::map<QString, Pending> pending;
};

// Takes any service the controller accepts. Both Config flags get the same value: false for the
// topic search, true for the index. With true, init() alone already starts a search for the empty
// query; with false the state stays initial.
template <typename S>
std::shared_ptr<SearchListController> controller(std::shared_ptr<S> service, bool index)
{
    auto made = std::make_shared<SearchListController>(service, SearchListController::Config{index, index}, 40ms);
    made->init();
    return made;
}

// Section headings, topics and "See more" are all plain rows of the one model, so the returned
// list shows them in screen order.
QStringList rowTexts(const QAbstractItemModel *model)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, 0).data().toString();
    return texts;
}

} // namespace

TEST(SearchList, TypingSearchesOnceAfterThePauseAndOnlyWhenTheQueryChanged)
{
    test::ContentFixture f(indexRows());
    auto search = std::make_shared<Counting>(std::make_shared<LocalDbSearchServiceImpl>(f.db));
    auto c = controller(search, false);
    EXPECT_EQ(c->state(), SearchListState::initial());
    c->queryChanged("li");
    c->queryChanged("liv");
    // The state names the new query at once, while the query itself has yet to run. "li" was
    // replaced before its pause ended and never reaches the service.
    EXPECT_EQ(c->state(), SearchListState::searching("liv"));
    ASSERT_TRUE(test::waitUntil([&] { return c->state().kind() == SearchListState::Kind::searched; }));
    EXPECT_EQ(search->queries, QStringList{"liv"}) << "one query, for the last text";
    // Liver matches by title and body, Kale only by the word "liver" in its body.
    EXPECT_EQ(c->state().topics().size(), 2) << c->state().toString();

    c->queryChanged("liv "); // a trailing blank
    test::settle(10);
    EXPECT_EQ(search->queries.size(), 1);
    EXPECT_EQ(c->state().kind(), SearchListState::Kind::searched) << "the results stay";

    c->queryChanged("");
    EXPECT_EQ(c->state(), SearchListState::initial()) << "at once, without a search";
    c->queryChanged("   ");
    EXPECT_EQ(c->state(), SearchListState::initial()) << "blanks count as empty";
    test::settle(10);
    // Still the single query for "liv": neither the trailing blank nor the two empty texts reached
    // the service.
    EXPECT_EQ(search->queries.size(), 1);

    // Text that means something to LIKE or to SQL is searched as text.
    const QString hostile[] = {"%",
                               "_",
                               "100%",
                               "\"green\"",
                               "O'Brien's",
                               "\\",
                               "'; DROP TABLE xenon_data; --",
                               QString(5000, 'x'),
                               QString(QChar(0xD800)) + "x"};
    // Each round waits for the state to leave searching, not to become searched. A query that ends
    // in an error then fails the check below under its own name instead of running into the time
    // limit. The lone 0xD800 is half a surrogate pair, which has no valid UTF-8 form.
    for (const QString &query : hostile) {
        c->queryChanged(query);
        ASSERT_TRUE(test::waitUntil([&] { return c->state().kind() != SearchListState::Kind::searching; }));
        EXPECT_EQ(c->state().kind(), SearchListState::Kind::searched) << query.left(40).toStdString();
    }
    // This runs after the DROP TABLE text, so finding Kale also shows that xenon_data still
    // exists. The apostrophes are doubled only in the fixture's SQL; the stored body has single
    // ones.
    c->queryChanged("O'Brien's");
    ASSERT_TRUE(test::waitUntil([&] { return c->state().kind() == SearchListState::Kind::searched; }));
    EXPECT_EQ(c->state().topics().value(0).topics.value(0).title(), "Kale");
    c->queryChanged("%");
    ASSERT_TRUE(test::waitUntil([&] { return c->state().kind() == SearchListState::Kind::searched; }));
    // All three topics match "%", although only Kale's body contains that sign.
    EXPECT_EQ(c->state().topics().size(), 3) << "a wildcard keeps its meaning";
}

TEST(SearchList, OnlyTheLatestQuerysAnswerOrFailureIsShown)
{
    // Runs both orders of arrival: the older answer before the newer one, and the older one
    // failing after the newer one is shown.
    for (bool latestFirst : {false, true}) {
        auto gate = std::make_shared<Gated>();
        auto c = controller(gate, false);
        c->queryChanged("a");
        // The submitted search reaches the gate before spawn() returns, so its handle is there for
        // release(). Nothing waits for the pause that queryChanged() begins.
        spawn(c->querySubmitted("a"));
        c->queryChanged("ab");
        spawn(c->querySubmitted("ab"));
        if (latestFirst) {
            gate->release("ab");
            // The late failure of "a" must not replace the results already shown for "ab".
            gate->release("a", true);
        } else {
            gate->release("a");
            // The outdated answer is dropped and the controller goes on waiting for "ab".
            EXPECT_EQ(c->state(), SearchListState::searching("ab"));
            gate->release("ab");
        }
        EXPECT_EQ(c->state().kind(), SearchListState::Kind::searched) << latestFirst;
        EXPECT_EQ(c->state().query(), "ab") << latestFirst;
    }
    auto gate = std::make_shared<Gated>();
    auto c = controller(gate, false);
    c->queryChanged("x");
    spawn(c->querySubmitted("x"));
    // Here the failing query is the latest one, so its error does become the state.
    gate->release("x", true);
    EXPECT_EQ(c->state().kind(), SearchListState::Kind::error);
    EXPECT_EQ(c->state().exception()->message(), "the database is gone");
}

TEST(SearchList, TheIndexGroupsByLetterShowsTenPerSectionAndOneLetterInFull)
{
    test::ContentFixture f(indexRows());
    auto index = std::make_shared<Counting>(std::make_shared<LocalDbIndexServiceImpl>(f.db));
    // The database's one worker is busy for a while, so the first answer cannot come at once.
    QCoro::Task<DbRows> busy = f.db->rawQuery(
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000000) SELECT count(*) FROM c");
    auto c = controller(index, true);
    SearchList list(f.container, c);
    // The click further down goes to a point in the viewport, so row 14 has to be inside the
    // visible part. The height leaves room for it.
    list.resize(300, 1200);
    list.show();
    EXPECT_EQ(c->state(), SearchListState::searching("")) << "the index lists everything from the start";
    ASSERT_TRUE(test::waitUntil([&] { return c->state().kind() == SearchListState::Kind::searched; }));
    QStringList letters;
    for (const auto &group : c->state().topics())
        letters << group.letter;
    // In code-unit order 1-Octanol opens "#", A100 opens "A", Cabbage opens "C" and Untitled opens
    // "U". Then apricot and Éclair come last and join the groups "A" and "#" that already exist.
    EXPECT_EQ(letters, (QStringList{"#", "A", "C", "U"})) << "first appearance in UTF-16 order";
    const auto &a = c->state().topics().at(1).topics;
    ASSERT_EQ(a.size(), 25);
    EXPECT_EQ(a.last().title(), "apricot") << "lower case after every upper-case title";
    EXPECT_EQ(c->state().topics().at(0).topics.size(), 2) << "digits and accented letters";
    EXPECT_EQ(c->state().topics().at(3).topics.value(0).title(), "Untitled");

    const QStringList sections = rowTexts(list.model());
    EXPECT_EQ(sections.mid(0, 4), (QStringList{"[0-9]", "1-Octanol", "Éclair", "A"}));
    EXPECT_EQ(sections.count("See more"), 1);
    // Rows 0 to 2 are the digit heading with its two titles, row 3 is the heading A and rows 4 to
    // 13 are ten titles, so "See more" is row 14.
    EXPECT_EQ(sections.indexOf("See more"), 3 + 1 + 10) << "ten rows of A, then See more";
    EXPECT_FALSE(list.letterBar()->isVisible());

    // "See more" shows the whole letter with the letter bar.
    const QModelIndex seeMore = list.model()->index(static_cast<int>(sections.indexOf("See more")), 0);
    // An item view takes its mouse events on the viewport, and visualRect() is in viewport
    // coordinates.
    QTest::mouseClick(list.list()->viewport(), Qt::LeftButton, {}, list.list()->visualRect(seeMore).center());
    ASSERT_TRUE(c->state().selectedForViewAll().has_value());
    // Only the 25 titles: the full view of a letter has no heading row and no "See more".
    EXPECT_EQ(list.model()->rowCount(), 25);
    ASSERT_TRUE(list.letterBar()->isVisible());
    QStringList bar;
    for (QPushButton *b : list.letterBar()->findChildren<QPushButton *>())
        bar << b->text();
    EXPECT_EQ(bar, (QStringList{"All", "[0-9]", "A", "C", "U"}));
    list.letterBar()->findChildren<QPushButton *>().first()->click();
    EXPECT_FALSE(c->state().selectedForViewAll().has_value()) << "All returns to the sections";

    // A prefix with one letter: its rows in full, no sections, no bar.
    list.field()->setText("Ca");
    // The state was already searched before the text changed, so the kind alone could match the
    // earlier results. The query must be part of the condition.
    ASSERT_TRUE(test::waitUntil(
        [&] { return c->state().query() == "Ca" && c->state().kind() == SearchListState::Kind::searched; }));
    EXPECT_EQ(rowTexts(list.model()), (QStringList{"Cabbage", "Carrot"}));
    EXPECT_FALSE(list.letterBar()->isVisible());

    // Emptying the field lists everything again, after the pause.
    const qsizetype queries = index->queries.size();
    list.field()->clear();
    EXPECT_EQ(c->state(), SearchListState::searching(""));
    ASSERT_TRUE(test::waitUntil([&] { return c->state().kind() == SearchListState::Kind::searched; }));
    EXPECT_EQ(index->queries.size(), queries + 1);
    EXPECT_EQ(c->state().topics().size(), 4);
}

TEST(SearchList, TheFieldShowsASearchStartedElsewhereAndTheIndexIsLeftAlone)
{
    test::ContentFixture f(indexRows());
    SearchList search(f.container, f.container.read(searchControllerProvider));
    SearchList index(f.container, f.container.read(indexControllerProvider));
    search.show();
    index.show();
    f.home->onDestinationSelected(2);
    ASSERT_TRUE(test::waitUntil(
        [&] { return f.container.read(indexControllerProvider)->state().kind() == SearchListState::Kind::searched; }));
    // A copy, to show later that a search started from home leaves the index state untouched.
    const SearchListState indexBefore = f.container.read(indexControllerProvider)->state();
    EXPECT_EQ(search.message(), "Search something");
    // The provisional rows are checked without a wait further down, so the titles must be in
    // memory before the search starts.
    ASSERT_TRUE(test::waitUntil([&] { return f.container.read(quickMatchesProvider)->ready(); }));

    f.home->search("Liver");
    EXPECT_EQ(f.home->state().navigationRailIndex, 1);
    EXPECT_EQ(search.field()->text(), "Liver");
    // The titles in memory answer at once, under the running bar; the search after its delay.
    ASSERT_TRUE(search.showsProvisional());
    EXPECT_EQ(rowTexts(search.model()).value(0), "Liver") << "the topic named so first, at once";
    EXPECT_TRUE(search.progress()->isVisible());
    // The row count alone is not enough, since provisional rows sit in the same list. Both
    // conditions together mean that the real search has answered.
    ASSERT_TRUE(
        test::waitUntil([&] { return !search.showsProvisional() && search.list()->model()->rowCount() == 2; }, 3000));
    EXPECT_EQ(rowTexts(search.model()), (QStringList{"Liver", "Kale"})) << "the topic named so first";
    EXPECT_FALSE(search.progress()->isVisible());
    EXPECT_EQ(f.container.read(indexControllerProvider)->state(), indexBefore);
    EXPECT_EQ(f.home->highlightTerm(), "Liver");

    // A row of a topic shown in a tab is marked.
    f.home->openTopic(1);
    // Topic 1 is Liver in row 0; Kale in row 1 is not open and stays unmarked.
    EXPECT_TRUE(search.model()->index(0, 0).data(SearchResultsModel::SelectedRole).toBool());
    EXPECT_FALSE(search.model()->index(1, 0).data(SearchResultsModel::SelectedRole).toBool());

    search.field()->setText("zzzz");
    ASSERT_TRUE(test::waitUntil([&] { return search.message() == "No results found"; }, 3000));
}

TEST(SearchList, AFailingQueryShowsItsMessageAndTheNextChangeSearchesAgain)
{
    test::ContentFixture f(indexRows());
    // The table goes before the controller exists, so the search that init() starts is the one
    // that fails.
    test::await(f.db->rawQuery("DROP TABLE xenon_index")); // a damaged file, after it was opened
    auto c = controller(std::make_shared<LocalDbIndexServiceImpl>(f.db), true);
    SearchList list(f.container, c);
    list.show();
    ASSERT_TRUE(test::waitUntil([&] { return c->state().kind() == SearchListState::Kind::error; }));
    // Checked first, because two empty texts would also pass the comparison below.
    EXPECT_FALSE(list.message().isEmpty());
    EXPECT_EQ(list.message(), c->state().exception()->message());
    list.field()->setText("a");
    // Only the start of the new search is checked. The table is still missing, so its answer could
    // not be a result.
    EXPECT_EQ(c->state(), SearchListState::searching("a")) << "searched again";
}
