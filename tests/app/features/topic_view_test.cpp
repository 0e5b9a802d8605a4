// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/features/html_view/desktop_html_view.h"
#include "app/features/html_view/html_view_controller.h"
#include "app/features/reference/page_links.h"
#include "app/features/reference/reference_view.h"
#include "app/features/topic/topic_controller.h"
#include "app/features/topic/topic_service.h"
#include "app/features/topic/topic_view.h"
#include "app/shared/views/route_stack.h"
#include "app/utils/debouncer.h"
#include "app/utils/theme.h"
#include "app/utils/zone.h"
#include "support/content_fixture.h"

#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <qcoro/qcorosignal.h>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>
#include <QWidgetAction>

#include <gtest/gtest.h>

using namespace qly;
using namespace std::chrono_literals;

namespace {

// Kale links to topic 101 directly, and to reference 7 through the anchor ref1, whose target has
// the href 7. Number 55 is a reference but no topic, and 6 is both, so the tests can tell how a
// bare number is resolved. The annotations name words of Kale's body, but the body has no marks
// for them.
const QByteArray rows = R"sql(
INSERT INTO xenon_data (id, parent, title, body) VALUES
 (6, 0, 'Plant Foods', '<p>Plants</p>'),
 (100, 6, 'Kale', '<p>Kale is a <a href="101">cabbage</a> with curly leaves.<a href="#ref1">[1]</a></p><p class="reference">Leaf vegetable note</p><div class="ref-container"><ol><li><a id="ref1" href="7">WordNet 3.0</a></li></ol></div>'),
 (101, 6, 'Cabbage', '<p>A leafy head.</p>');
INSERT INTO xenon_reference (id, title, body) VALUES (7, 'WordNet 3.0', '<p>A lexical database.</p>'), (55, 'Number 55', '<p>Not a topic.</p>'),
 (6, 'Chaucer', '<p>The Canterbury Tales.</p>');
INSERT INTO xenon_annotation (text, type, data_id, created) VALUES ('curly', 'strike_through', 100, 0), ('leaves', 'highlight', 100, 0);
)sql";

// Shows one HTML page in a route stack of its own, above an empty home widget, so the depth is 2
// while nothing else is open. The constructor returns after the page has rendered, which lets a
// test tap or select straight away.
struct Page {
    explicit Page(test::ContentFixture &f, qint64 id, const QString &html)
    {
        routeStack.resize(900, 600);
        routeStack.setHome(new QWidget);
        view = new DesktopHtmlView(f.container, PageKey{PageKind::topic, id}, html, pageLinks(f.container, &routeStack));
        routeStack.pushPage(view);
        routeStack.show();
        // The ASSERT macros need a function returning void and cannot be used in a constructor, so
        // a page that never renders is recorded as a failure and the test goes on.
        EXPECT_TRUE(test::waitUntil([&] { return !view->renderedHtml().isEmpty(); }));
    }
    // Gives null when the stack is empty, when the top route is no dialog, and when the dialog
    // holds something other than a reference. Tests can therefore poll it while a dialog is still
    // on its way.
    ReferenceView *referenceDialog() const
    {
        Route *top = routeStack.top();
        return top && top->kind() == Route::Kind::dialog ? qobject_cast<ReferenceView *>(top->content()) : nullptr;
    }
    RouteStack routeStack;
    DesktopHtmlView *view = nullptr;
};

// Each call makes a new debouncer, so one fixture's pending tap cannot reach another fixture.
// Pages built on the same fixture do share it, since it is overridden in the container they use.
std::vector<Override> fastTaps()
{
    return {pageTapDebouncerProvider.overrideWithValue(std::make_shared<Debouncer>(60ms))};
}

} // namespace

TEST(LinkTaps, ASingleTapOpensAtOnceAndANewTabForAShownTopicReplacesItsTab)
{
    test::ContentFixture f(rows, fastTaps());
    Page page(f, 100, "<p>x</p>");
    EXPECT_TRUE(page.view->handleLinkTap("101")) << "a single tap is handled at once";
    ASSERT_TRUE(test::waitUntil([&] { return !f.tabs().isEmpty(); }));
    EXPECT_EQ(f.tabs(), QList<OpenedTab>{OpenedTab({101}, 0)}) << "opened in the main tab";
    EXPECT_FALSE(f.container.read(pageTapDebouncerProvider)->isPending()) << "nothing left to run later";

    // A new tab for a shown topic replaces the tab that shows it: same value, another tab.
    for (int round = 0; round < 2; ++round) {
        // The old and the new tab compare equal as values, so only the identity can show that one
        // replaced the other. The first round replaces the tab opened by the tap, the second the
        // tab made by the first round.
        const quint64 before = f.tabs().at(0).identity();
        EXPECT_TRUE(page.view->openOnNewTab("101"));
        ASSERT_TRUE(test::waitUntil([&] { return f.tabs().at(0).identity() != before; }));
    }
    test::settle();
    // After two rounds there is still one tab, with 101 once in its history: replacing neither
    // adds a tab nor lengthens the history.
    EXPECT_EQ(f.tabs(), QList<OpenedTab>{OpenedTab({101}, 0)});
}

TEST(LinkTaps, ASelectionOrATapOnAnotherPageBetweenTwoTapsLeavesEachASingleTap)
{
    const char *interruptions[] = {"selection report", "tap on another page"};
    for (const char *interruption : interruptions) {
        test::ContentFixture f(rows, fastTaps());
        Page page(f, 100, "<p>some words</p>");
        // The second page has its own route stack but the same container, so its taps go through
        // the same debouncer and into the same tabs.
        Page other(f, 101, "<p>other words</p>");
        EXPECT_TRUE(page.view->handleLinkTap("101")) << interruption;
        ASSERT_TRUE(test::waitUntil([&] { return !f.tabs().isEmpty(); })) << interruption;
        // Collects the topics the main tab should have visited. With the selection it ends as 101,
        // 101, and with the tap on the other page as 101, 6, 101; the repeated topic is kept, not
        // merged.
        QList<qint64> history{101};
        if (QString(interruption) == "selection report") {
            page.view->browser()->selectAll();
        } else {
            other.view->handleLinkTap("6");
            history << 6;
            // The next tap waits until 6 is in the history, so the order of the entries is
            // certain. The check for an empty list comes first because first() must not be called
            // on one.
            ASSERT_TRUE(test::waitUntil([&] {
                return (f.tabs().isEmpty() ? 0 : f.tabs().first().topics().size()) == 2;
            })) << interruption;
        }
        EXPECT_TRUE(page.view->handleLinkTap("101")) << interruption << ": a single tap again, not a double tap";
        history << 101;
        ASSERT_TRUE(test::waitUntil([&] {
            return (f.tabs().isEmpty() ? 0 : f.tabs().first().topics().size()) == history.size();
        })) << interruption;
        // Leaves time for a late extra tab or history entry to appear before the exact comparison.
        test::settle();
        // The position is the last entry: index 1 after the selection, index 2 after the tap on
        // the other page.
        EXPECT_EQ(f.tabs(), QList<OpenedTab>{OpenedTab(history, history.size() - 1)}) << interruption;
    }
}

TEST(LinkTaps, ReferencesOpenTheDialogAndUnknownAddressesAreIgnored)
{
    test::ContentFixture f(rows, fastTaps());
    Page page(f, 100, "<p>x</p>");
    // A number that is no topic id is a reference.
    EXPECT_TRUE(page.view->openUrl("55", false));
    // A bare number is waited for, while the "reference:" address below must have its dialog up as
    // soon as openUrl returns.
    ASSERT_TRUE(test::waitUntil([&] { return page.referenceDialog() != nullptr; }));
    page.routeStack.pop();
    // "reference:" wins even when a topic has the number.
    EXPECT_TRUE(page.view->openUrl("reference:101", false));
    EXPECT_NE(page.referenceDialog(), nullptr);
    page.routeStack.pop();
    // Neither address opened a topic, although 101 is one.
    EXPECT_TRUE(f.tabs().isEmpty());
    // Neither a number, nor a reference, nor an anchor.
    EXPECT_FALSE(page.view->openUrl("https://example.org/x", false));
    EXPECT_FALSE(page.view->openUrl("reference:abc", false));
    // The page has no element with this name, so the anchor leads to no reference and the tap is
    // reported as not handled.
    EXPECT_FALSE(page.view->handleLinkTap("#nowhere"));
    test::settle();
    // Home and page are the two routes left: both dialogs were popped, and the refused addresses
    // pushed nothing.
    EXPECT_EQ(page.routeStack.depth(), 2);
}

TEST(LinkTaps, AnAnchorOpensTheReferenceNamedByItsTarget)
{
    test::ContentFixture f(rows, fastTaps());
    // Capturing starts before the page is built, so that messages written while it renders are
    // checked too.
    test::LogCapture log(0);
    Page page(f, 100, R"(<p>Kale<a href="#ref1">[1]</a></p><ol><li><a id="ref1" href="7">WordNet</a></li></ol>)");
    // The address goes through two steps: "#ref1" names the list entry's link, and that link's
    // href of 7 names the reference to show.
    EXPECT_TRUE(page.view->handleLinkTap("#ref1")) << "a tap opens at once";
    ASSERT_TRUE(test::waitUntil([&] { return page.referenceDialog() != nullptr; }));
    // The dialog can be up before its HTML view exists, so the pointer is tested on each poll
    // before the text is looked at.
    ASSERT_TRUE(test::waitUntil([&] {
        auto *html = page.referenceDialog()->findChild<DesktopHtmlView *>();
        return html && html->renderedHtml().contains("WordNet 3.0");
    }));
    EXPECT_EQ(page.view->browser()->verticalScrollBar()->value(), 0) << "anchor addresses never scroll";
    EXPECT_FALSE(log.contains("Kale")) << "the page's text stays out of the log";
    EXPECT_FALSE(log.contains("lexical")) << "the reference's text stays out of the log";
}

TEST(Pages, ATopicAndAReferenceWithTheSameIdEachShowTheirOwnText)
{
    test::ContentFixture f(rows, fastTaps());
    RouteStack routeStack;
    routeStack.resize(900, 600);
    auto *topic = new TopicView(f.container, 6);
    routeStack.setHome(topic);
    routeStack.show();
    ASSERT_TRUE(
        test::waitUntil([&] { return topic->htmlView() && !topic->htmlView()->page()->renderedHtml().isEmpty(); }));
    // The topic view is showing id 6 as well; anything keyed by the number alone would be shared
    // between the two from here on.
    showReferenceDialog(f.container, &routeStack, 6);
    ReferenceView *dialog = nullptr;
    // The dialog is looked up afresh on each poll, so once the wait succeeds the pointer stands
    // for the dialog whose text was found.
    ASSERT_TRUE(test::waitUntil([&] {
        Route *top = routeStack.top();
        dialog = top && top->kind() == Route::Kind::dialog ? qobject_cast<ReferenceView *>(top->content()) : nullptr;
        auto *page = dialog ? dialog->findChild<DesktopHtmlView *>() : nullptr;
        return page && page->renderedHtml().contains("Canterbury");
    }));
    // A text sent to the wrong page might arrive late, so pending work runs before the topic's
    // text is read.
    test::settle();
    const QString topicText = topic->htmlView()->page()->browser()->toPlainText();
    EXPECT_TRUE(topicText.contains("Plants")) << topicText.toStdString();
    EXPECT_FALSE(topicText.contains("Canterbury")) << "the reference's text never reaches the topic's page";
    // The addresses are compared: two page keys with the same id but different kinds must lead to
    // two controller objects.
    EXPECT_NE(&topic->htmlView()->page()->controller(), &dialog->findChild<DesktopHtmlView *>()->controller());
}

TEST(Pages, APreparationRunPublishesItsResultOnce)
{
    DesktopHtmlViewController controller(PageKey{PageKind::topic, 1});
    QStringList published;
    Subscription sub = controller.addListener([&](const QString &html) { published << html; }, false);
    // This input needs two changes, removing the white text colour and marking the search term.
    // Both must be in the single text that is published, or the renderer would lay the page out
    // twice.
    controller.prepare(R"(<p style="color:#FFFFFF">liver <span class="bullet_red">&nbsp;</span></p>)", QString("liver"),
                       AppTheme::lightScheme());
    ASSERT_EQ(published.size(), 1) << "one text for the renderer, laid out once";
    EXPECT_TRUE(published[0].contains(R"(<span class="search-match">liver</span>)")) << published[0].toStdString();
    EXPECT_FALSE(published[0].contains("#FFFFFF"));
    EXPECT_EQ(controller.state(), published[0]);
    // A second run on the same controller adds exactly one more text. Its marker is number 0 even
    // though the controller has prepared another text before.
    controller.prepare("<p>kidney</p>", std::nullopt, AppTheme::lightScheme());
    ASSERT_EQ(published.size(), 2);
    EXPECT_EQ(published[1], R"(<html><head></head><body><p><a name="qly-t-0"></a>kidney</p></body></html>)")
        << "a topic page carries a text marker before each run of text";

    // The id is the same as above, so the different result comes from the kind in the key: no
    // marker and no html wrapper.
    DesktopHtmlViewController reference(PageKey{PageKind::reference, 1});
    reference.prepare("<p>kidney</p>", std::nullopt, AppTheme::lightScheme());
    EXPECT_EQ(reference.state(), "<p>kidney</p>") << "without a term a reference is passed on as it came";
}

TEST(PageSelection, SelectingAcrossALinkReportsTheSurroundingTextJoinedByASpace)
{
    test::ContentFixture f(rows, fastTaps());
    // The reference's text, its formatting, its link and its last word are all left out.
    Page page(f, 100,
              R"(<p>before <a href="101">link</a> after</p><p class="reference">ref <b>bold <i>note</i></b> )"
              R"(<span class="x">marked</span> <a href="reference:1">Book</a>.<img src="x.png"> tail</p><p>end</p>)");
    QStringList reports;
    // The callback is replaced before anything is selected, so the list holds the reports from the
    // first selection onwards.
    page.view->controller().onSelectionChanged = [&](const QString &text, bool) { reports << text; };
    page.view->browser()->selectAll();
    // The link's word falls out of the first paragraph, the reference paragraph goes completely,
    // and "end" follows from the last one. The gaps close to one space each.
    EXPECT_EQ(page.view->browser()->selectedPageText(), "before after end");
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(reports.last(), "before after end") << "a selection is reported at once";
    // textCursor returns a copy, so clearing its selection changes nothing in the browser until
    // the cursor is set again.
    QTextCursor cursor = page.view->browser()->textCursor();
    cursor.clearSelection();
    page.view->browser()->setTextCursor(cursor);
    // Clearing is reported as an empty text, and unlike the selection it may arrive later, hence
    // the wait.
    ASSERT_TRUE(test::waitUntil([&] { return reports.last().isEmpty(); }));
}

TEST(PageSelection, UnselectableBlocksAndRunsAreLeftOutWhereverTheyStand)
{
    test::ContentFixture f(rows, fastTaps());
    // A block that is all reference text (but for its links) is marked as a whole; text within a
    // line, or a block with a picture or a break, run by run. Either way a selection of everything
    // leaves exactly that text out. An empty reference passes nothing on to the next block.
    const std::pair<QString, QString> cases[] = {
        {R"(<p>a</p><p class="reference">ref <b>bold</b> <span class="x">the</span> <a href="reference:1">Book</a>.</p><p>z</p>)",
         "a z"},
        {R"(<p>a</p><div class="data">42 <i>mg</i></div><h3 class="reference">Sources</h3><p>z</p>)", "a z"},
        {R"(<table><tr><td><p class="reference">in a cell</p>kept</td></tr></table>)", "kept"},
        {R"(<p>a <span class="data">42 mg</span> day</p>)", "a day"},
        {R"(<p class="reference">one<br>two</p><p>z</p>)", "z"},
        {R"(<p class="reference"> </p><p>kept</p>)", "kept"},
        {R"(<p class="reference"></p><p>kept</p>)", "kept"},
        {R"(<p class="reference"><a name="here"></a>ref <a href="reference:1"><b>Book</b></a> end</p><p>z</p>)", "z"},
    };
    // Spaces on both sides of a left-out run shrink to one: "a 42 mg day" gives "a day". In the
    // table, the reference goes while "kept" in the same cell stays, and after an empty reference
    // the next paragraph is still selectable.
    for (const auto &[html, expected] : cases) {
        Page page(f, 100, html);
        page.view->browser()->selectAll();
        EXPECT_EQ(page.view->browser()->selectedPageText(), expected) << html.toStdString();
    }
}

namespace {
// The real topic service, except that byId answers only once the gate opens.
class GatedTopics final : public TopicService {
public:
    // A single-shot timer gives one timeout for each start. Calls to byId already waiting then go
    // on, while a call made afterwards waits until the gate is started again.
    explicit GatedTopics(std::shared_ptr<TopicService> real) : m_real(std::move(real)) { gate.setSingleShot(true); }
    // The real service is not asked before the gate opens, so a failure for a missing topic is
    // held back just like a result.
    QCoro::Task<Topic> byId(qint64 id) override
    {
        co_await qCoro(&gate, &QTimer::timeout);
        co_return co_await m_real->byId(id);
    }
    // This and the methods below pass straight through, so a test holds back the loading of the
    // topic by id and nothing else.
    QCoro::Task<QList<Topic>> byParent(qint64 id) override { return m_real->byParent(id); }
    QCoro::Task<bool> haveChildren(qint64 id) override { return m_real->haveChildren(id); }
    QCoro::Task<bool> isTopic(qint64 id) override { return m_real->isTopic(id); }
    QCoro::Task<Reference> referenceById(qint64 id) override { return m_real->referenceById(id); }
    QCoro::Task<Topic> updateTopicContent(qint64 id, QString body) override
    {
        return m_real->updateTopicContent(id, std::move(body));
    }
    // Public so that a test can open the gate with gate.start(0), which fires once the event loop
    // runs.
    QTimer gate;

private:
    std::shared_ptr<TopicService> m_real;
};
} // namespace

TEST(TopicController, LoadsTheTopicAndItsAnnotationsAndWaitsForItBeforeTakingASelection)
{
    test::ContentFixture f(rows);
    auto gated = std::make_shared<GatedTopics>(std::make_shared<LocalDbTopicServiceImpl>(f.db, [](qint64) {}));
    // A container apart from the fixture's, because the gated service must take the place of the
    // usual one; the database is still the fixture's, so the rows above are found.
    ProviderContainer container({test::closedServices(), topicServiceProvider.overrideWithValue(gated),
                                 localDbProvider.overrideWithValue(f.db)});
    auto controller = container.read(topicControllerProvider(100));
    // Keeps the controller's provider listened to for the whole test, so it is not released while
    // the topic is held back.
    Subscription keep = container.listen(topicControllerProvider(100), [](const auto &) {});
    EXPECT_TRUE(controller->state().topic.isLoading());
    // Spawned and not awaited: the call cannot finish until the gate opens, and the gate is opened
    // further down, so awaiting it here would never get there.
    spawn(controller->onSelectionChanged("curly leaves")); // arrives before the topic
    test::settle();
    EXPECT_EQ(controller->state().textSelection, std::nullopt) << "the selection waits for the topic";
    gated->gate.start(0);
    // The selection appears once the topic is loaded, so after this wait the topic's value can be
    // read without another check.
    ASSERT_TRUE(test::waitUntil([&] { return controller->state().textSelection.has_value(); }));
    const TopicState &state = controller->state();
    EXPECT_EQ(state.topic.value().name(), "Kale");
    ASSERT_TRUE(state.annotations.has_value());
    // One for each row stored for topic 100, with the strike-through first, as inserted.
    ASSERT_EQ(state.annotations->size(), 2);
    EXPECT_EQ(state.annotations->at(0).type, AnnotationType::strikeThrough);
    EXPECT_EQ(state.textSelection, QString("curly leaves"));
    EXPECT_FALSE(state.printAvaibility.hasError()) << "the print page is being served, or soon will be";
    // An empty text means that nothing is selected, and is stored as no value rather than as an
    // empty string. With the topic loaded the call can be awaited directly.
    test::await(controller->onSelectionChanged(""));
    EXPECT_EQ(controller->state().textSelection, std::nullopt);
    EXPECT_TRUE(
        controller->state().toString().startsWith("TopicState(textSelection: null, topic: AsyncData(Topic(id: 100"));
}

TEST(TopicController, ASelectionWaitingForTheTopicEndsWhenLoadingFailsOrTheControllerGoes)
{
    for (const bool controllerGoes : {false, true}) {
        test::ContentFixture f(rows);
        auto gated = std::make_shared<GatedTopics>(std::make_shared<LocalDbTopicServiceImpl>(f.db, [](qint64) {}));
        ProviderContainer container({test::closedServices(), topicServiceProvider.overrideWithValue(gated),
                                     localDbProvider.overrideWithValue(f.db)});
        // Topic 100 would load if the gate opened, so in that round the wait can end only through
        // the release. With 4040 the gate does open and the loading fails.
        const qint64 id = controllerGoes ? 100 : 4040; // 4040 is no topic
        // Held in an optional so that the subscription can be dropped in the middle of the test,
        // as happens when a view closes.
        auto keep = std::make_optional(container.listen(topicControllerProvider(id), [](const auto &) {}));
        // The test keeps just a weak pointer, since a strong one would itself hold on to the
        // controller that is meant to be released.
        std::weak_ptr<TopicController> weak = container.read(topicControllerProvider(id));
        bool ended = false;
        // The lambda captures nothing and takes its data as parameters, because a coroutine copies
        // parameters into its frame but not captures. The frame then holds a shared_ptr to the
        // controller while it waits, so the wait must end when the provider is released; it cannot
        // rely on the controller's destruction.
        auto waiting = [](std::shared_ptr<TopicController> controller, bool *done) -> QCoro::Task<> {
            co_await controller->onSelectionChanged("curly");
            *done = true;
        };
        spawn(waiting(weak.lock(), &ended));
        test::settle();
        EXPECT_FALSE(ended) << "waits for the topic";
        if (controllerGoes)
            keep.reset(); // the view goes; the controller is released before the topic arrives
        else
            gated->gate.start(0);
        // In the release round the gate is still closed at this point, so the wait ended without
        // the topic having arrived.
        ASSERT_TRUE(test::waitUntil([&] { return ended; })) << "controller goes: " << controllerGoes;
        gated->gate.start(0); // the released controller's load ends too, and finds it gone
        test::settle(10);
        // The weak pointer is followed only in the round where the subscription is still held;
        // after a release it may be empty.
        if (!controllerGoes) {
            EXPECT_TRUE(weak.lock()->state().topic.hasError());
            EXPECT_EQ(weak.lock()->state().textSelection, std::nullopt) << "no topic, no selection";
        }
    }
}

TEST(TopicView, AMissingTopicShowsNoDataFoundAndClosesItsTab)
{
    test::ContentFixture f(rows);
    // Three tabs result: the main one with 100, then one for 4040 and one for 101. The missing
    // topic sits in the middle, so closing a wrong neighbour would show.
    f.home->openTopic(100);
    f.home->openTopic(4040, true);
    f.home->openTopic(101, true);
    TopicView view(f.container, 4040);
    view.resize(600, 400);
    view.show();
    // The label may not exist yet on the first polls, so it is tested for null before its text is
    // read.
    ASSERT_TRUE(test::waitUntil([&] {
        auto *label = view.findChild<QLabel *>();
        return label && label->text() == "No data found";
    }));
    // The tab closes on the next turn of the event loop.
    EXPECT_TRUE(test::waitUntil([&] {
        return f.tabs() == QList<OpenedTab>{OpenedTab({100}, 0), OpenedTab({101}, 0)};
    })) << "its tab closed, the others stay";
}

TEST(TopicView, TheContextMenuOffersLookUpAndOneRemoveEntryPerAnnotation)
{
    test::ContentFixture f(rows);
    TopicView view(f.container, 100);
    view.resize(900, 600);
    view.show();
    ASSERT_TRUE(test::waitUntil([&] { return view.htmlView() && !view.htmlView()->page()->renderedHtml().isEmpty(); }));
    // Builds a fresh menu on each call, so the entries reflect the view's state at that moment.
    // Actions that are no QWidgetAction are passed over. The static_cast relies on addTopicEntries
    // giving its widget entries a QLabel; another widget there would make it invalid.
    auto labels = [&] {
        QMenu menu;
        view.addTopicEntries(&menu);
        QStringList texts;
        for (QAction *action : menu.actions())
            if (auto *entry = qobject_cast<QWidgetAction *>(action))
                texts << static_cast<QLabel *>(entry->defaultWidget())->text();
        return texts;
    };
    // The rows' marks are not in the body (as after an update that rewrote the words): each entry says so.
    EXPECT_EQ(
        labels(),
        (QStringList{
            "Remove <b style=\"font-weight:700\">Strike through</b>: \u201Ccurly\u201D (its text is no longer in the topic)",
            "Remove <b style=\"font-weight:700\">Highlight</b>: \u201Cleaves\u201D (its text is no longer in the topic)"}));
    // The selection reaches the controller through an asynchronous call, so the menu is built only
    // after the state holds it.
    view.htmlView()->page()->browser()->selectAll();
    ASSERT_TRUE(test::waitUntil([&] { return view.controller().state().textSelection.has_value(); }));
    const QStringList withSelection = labels();
    // The two entries for removal are joined by one for looking up, which comes first.
    ASSERT_EQ(withSelection.size(), 3);
    EXPECT_TRUE(withSelection[0].startsWith(R"(Look up <b style="font-weight:700">Kale)"))
        << withSelection[0].toStdString();

    // The toolbar: Print once the topic's page is served; Notes goes to the workspace.
    QToolButton *print = view.toolbar()->item("Print");
    ASSERT_NE(print, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return print->isEnabled(); }));
    EXPECT_EQ(print->toolTip(), "Print");
    // The button toggles: the first click opens the notes sidebar and the second closes it again.
    view.toolbar()->item("Notes")->click();
    EXPECT_TRUE(f.home->state().notesSidebarOpen);
    view.toolbar()->item("Notes")->click();
    EXPECT_FALSE(f.home->state().notesSidebarOpen);
    // TopicToolbar has a constant named height that hides the inherited function, so the function
    // is called by its qualified name.
    EXPECT_EQ(view.toolbar()->QWidget::height(), TopicToolbar::height);
}

// The styles the content's classes ask for reach QTextDocument as rules of the page's style
// sheet, and show as the style attributes did; an element with attributes of its own keeps them.
TEST(PageStyles, ClassStylesComeFromThePagesStyleSheetAndShowAsBefore)
{
    test::ContentFixture f(rows, fastTaps());
    Page page(f, 100,
              R"(<p>Lead <span class="bold">heavy</span> plain <span class="italic">slanted</span> )"
              R"(<span class="search-match">kale</span> <span class="bold" title="t">titled</span> )"
              R"(<span class="bold" style="color: #123456">coloured</span></p>)");
    const QString html = page.view->renderedHtml();
    // The heavy, slanted and kale spans have nothing but a class, so they carry no style
    // attribute; the titled and coloured spans make the 2.
    EXPECT_EQ(html.count("style="), 2) << "the titled span keeps its style, the coloured one its own with the class's: "
                                       << html.toStdString();
    // The class's declaration is added after the element's own, so the colour survives next to the
    // bold weight.
    EXPECT_TRUE(html.contains(R"(<span class="bold" style="color: #123456; font-weight: bold">coloured</span>)"))
        << html.toStdString();
    const ColorScheme &scheme = AppTheme::scheme();
    // Walks the document block by block and returns the format of the fragment whose trimmed text
    // is the word. A fragment is a run of one format, so a word is found only if its neighbours
    // are formatted differently; trimming removes the spaces that belong to the same run, as
    // around "plain".
    auto formatOf = [&](const QString &word) {
        QTextDocument *document = page.view->browser()->document();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().text().trimmed() == word)
                    return it.fragment().charFormat();
        // A missing word is recorded as a failure, and a default format is returned so that the
        // remaining checks still run.
        ADD_FAILURE() << "no fragment " << word.toStdString();
        return QTextCharFormat();
    };
    EXPECT_GE(formatOf("heavy").fontWeight(), QFont::Bold);
    EXPECT_LT(formatOf("plain").fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatOf("slanted").fontItalic());
    // The expected colours are taken from the theme's scheme rather than written out, so the check
    // follows a change of palette.
    EXPECT_EQ(formatOf("kale").background().color(), scheme.tertiaryContainer);
    EXPECT_EQ(formatOf("kale").foreground().color(), scheme.onTertiaryContainer);
    EXPECT_GE(formatOf("titled").fontWeight(), QFont::Bold);
    EXPECT_GE(formatOf("coloured").fontWeight(), QFont::Bold);
    // Being bold from the class must not cost the span the colour from its own attribute.
    EXPECT_EQ(formatOf("coloured").foreground().color(), QColor("#123456"));
}
