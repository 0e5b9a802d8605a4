// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/app.h"
#include "app/features/home/home_controller.h"
#include "app/features/notes/notes_export.h"
#include "app/features/notes/notes_service.h"
#include "app/features/notes/notes_view.h"
#include "app/features/topic/print_page_server.h"
#include "app/features/topic/print_preview.h"
#include "app/features/topic/topic_controller.h"
#include "app/shared/services/plugin_providers.h"
#include "app/utils/event_bus.h"
#include "app/utils/navigation_event.h"
#include "app/utils/theme.h"
#include "app/features/home/home_view.h"
#include "app/features/home/home_view_navigator_body.h"
#include "app/shared/views/elided_label.h"
#include "app/features/hotkeys/hotkeys_global_register.h"
#include "app/features/html_view/desktop_html_view.h"
#include "app/features/html_view/find_bar.h"
#include "app/features/settings/settings_view.h"
#include "app/features/topic/topic_view.h"
#include "app/shared/services/local_storage.h"
#include "app/shared/services/reader_settings.h"
#include "app/shared/views/route_stack.h"
#include "support/content_fixture.h"
#include "support/fake_plugins.h"
#include "support/screen_actions.h"
#include "support/workspace_screen.h"
#include "support/snackbars.h"

#include <QAccessible>
#include <QApplication>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace qly;

namespace {

// Drives the workspace much as a reader would, with key presses, wheel events, clicks and menu
// actions, and checks the result in widgets, settings, the clipboard, written files and the
// preference store. Window builds the workspace over the few topics in `rows`, and RealTopic
// builds it over the shipped content; both hand out the page now in front once `open` has waited
// for its layout. A store passed into one Window after another acts as a restart of the program.
// Steps within a test build on the focus, text size or tab left by the steps before them, so their
// order matters.
const QByteArray rows = R"sql(
INSERT INTO xenon_data (id, parent, title, body) VALUES
 (6, 0, 'Plant Foods', '<p>Plants</p>'),
 (100, 6, 'Kale', '<p>Kale is a <b>leafy</b> green. Curly kale and <i>lacinato</i> KALE are two kinds of kale.</p>'
   || '<p class="zmrbullet1"><span class="bullet_green">&nbsp;</span>Rich in vitamin K.</p>'
   || '<p>' || replace(hex(zeroblob(400)), '00', 'Leaves grow on a stem. ') || '</p>'),
 (101, 6, 'Cabbage', '<p>A leafy head.</p>'),
 (102, 6, 'Beet', '<p>A root.</p>');
WITH RECURSIVE n(i) AS (SELECT 200 UNION ALL SELECT i + 1 FROM n WHERE i < 213)
INSERT INTO xenon_data (id, parent, title, body)
SELECT i, 6, 'Medicinal plant number ' || i || ' of the long list', '<p>Body ' || i || '</p>' FROM n;
)sql";

// The workspace in a window with the keys bound as the application binds them, its reading
// settings kept in `preferences` (a store shared by the windows a test makes in turn).
struct Window {
    // The store comes in as a shared pointer so that it can outlive the window. Without an
    // argument a fresh one is made, and nothing carries over from another test.
    explicit Window(std::shared_ptr<test::MemoryPreferences> prefs = std::make_shared<test::MemoryPreferences>(),
                    QSize size = {1400, 800})
        : preferences(std::move(prefs)),
          storage(std::make_shared<LocalStoragePrefsImpl>([p = preferences] { return p; })),
          f(rows, {localStorageProvider.overrideWithValue(storage)})
    {
        preferences->values.insert("saw_tutorial", true); // no user manual over the workspace
        // The storage is initialised and the reader settings are loaded before HomeView exists, so
        // the first page is built with the stored text size and width, not with defaults that
        // change later.
        test::await(storage->init());
        test::await(f.container.read(readerSettingsProvider)->load());
        routeStack.setHome(home = new HomeView(f.container));
        new HotkeysGlobalRegister(globalKeyActions(f.container), &routeStack);
        routeStack.resize(size);
        routeStack.show();
        // Qt reports a focus widget only while one of the program's windows is active. Without
        // this activation `press` would fall back to the route stack and the keys would miss the
        // page or the find field.
        QApplication::setActiveWindow(&routeStack);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&routeStack));
        test::finishAnimations(&routeStack);
    }
    // Opens the topic and waits until its page is laid out; yields the page.
    DesktopHtmlView *open(qint64 id)
    {
        // Opening is asynchronous, so the wait asks for four things: a current page, rendered
        // HTML, a document with text in it, and no preparation still running. A failed wait is
        // only recorded, because gtest's ASSERT macros need a function returning void. The result
        // may then be null, which is why callers assert it.
        f.home->openTopic(id);
        EXPECT_TRUE(test::waitUntil([&] {
            DesktopHtmlView *p = page();
            return p && !p->renderedHtml().isEmpty() && !p->browser()->document()->isEmpty() && !p->preparing();
        }));
        test::finishAnimations(&routeStack);
        return page();
    }
    DesktopHtmlView *page() const
    {
        // The page is looked up anew on each call, so after a tab switch it is a different object.
        // It is null while the current widget is not a topic tab, as with the navigator, or while
        // the topic view has no HTML view yet.
        auto *tab = qobject_cast<TopicTabPage *>(home->body()->pages()->currentWidget());
        TopicView *view = tab ? tab->currentTopicView() : nullptr;
        return view && view->htmlView() ? view->htmlView()->page() : nullptr;
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        // The key goes to whichever widget has the focus, so a test chooses between the page and
        // the find field by calling setFocus first. Settling afterwards lets queued work finish
        // before the caller checks anything.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &routeStack;
        QTest::keyClick(target, key, modifiers);
        test::settle();
    }
    std::shared_ptr<ReaderSettings> settings() const { return f.container.read(readerSettingsProvider); }

    // Declaration order matters here. `storage` captures `preferences` and `f` is given `storage`,
    // so they must be initialised in this order. Destruction runs in reverse, so the route stack
    // goes before the container that its views were built on.
    std::shared_ptr<test::MemoryPreferences> preferences;
    std::shared_ptr<LocalStoragePrefsImpl> storage;
    test::ContentFixture f;
    RouteStack routeStack;
    HomeView *home = nullptr;
};

// The workspace over the shipped content with the keys bound, showing one real topic.
struct RealTopic : test::ShippedWorkspace {
    RealTopic() : ShippedWorkspace({1400, 860})
    {
        // As in Window, the key bindings and an active window are needed before simulated
        // shortcuts can reach the page.
        new HotkeysGlobalRegister(globalKeyActions(container), &routeStack);
        QApplication::setActiveWindow(&routeStack);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&routeStack));
    }
    // Opens the topic of that title; true once its page is laid out.
    bool open(const QString &title)
    {
        // The topic is found by title because the test does not fix its id. A title with no row
        // gives id 0, and the `id > 0` test below then returns false at once without waiting for a
        // page that cannot come.
        const qint64 id = test::await(db->rawQuery("SELECT id FROM xenon_data WHERE title = ?", {title}))
                              .value(0)
                              .value("id")
                              .toLongLong();
        home->openTopic(id);
        const bool shown = id > 0 && test::waitUntil([&] {
                               return page() && !page()->browser()->document()->isEmpty() && !page()->preparing();
                           });
        test::finishAnimations(&routeStack);
        return shown;
    }
    DesktopHtmlView *page() const
    {
        auto *tab = qobject_cast<TopicTabPage *>(view->body()->pages()->currentWidget());
        TopicView *topic = tab ? tab->currentTopicView() : nullptr;
        return topic && topic->htmlView() ? topic->htmlView()->page() : nullptr;
    }
};

// Reads the counter that the find bar shows, such as "2 of 5" or "No matches", so the tests
// compare what the reader sees and not an internal index.
QString countText(DesktopHtmlView *page)
{
    return page->findBar()->count()->text();
}

} // namespace

// Opens the find bar, steps through the matches both ways, tries awkward queries and closes the
// bar. The document's HTML and the stored body are captured at the start and compared at the end,
// so a mark written into the text itself would be caught.
TEST(ReaderComforts, FindMarksEveryMatchStepsWithTheKeysAndLeavesThePageAsItWas)
{
    Window w;
    DesktopHtmlView *page = w.open(100);
    ASSERT_TRUE(page);
    const QString before = page->browser()->document()->toHtml();
    const QString storedBefore =
        test::await(w.f.db->rawQuery("SELECT body FROM xenon_data WHERE id = 100")).value(0).value("body").toString();
    page->browser()->setFocus();
    w.press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(page->findBar()->isVisible()) << "Ctrl+F opens the bar";
    EXPECT_EQ(QApplication::focusWidget(), page->findBar()->field());
    // The stored body of topic 100 holds the word four times (Kale, kale, KALE, kale), so the
    // expected five include one match that the page shows outside that body.
    QTest::keyClicks(page->findBar()->field(), "kale");
    EXPECT_EQ(countText(page), "1 of 5") << "case is ignored: Kale, kale, KALE";
    EXPECT_EQ(page->browser()->extraSelections().size(), 5);
    // The steps continue from "1 of 5", each from where the last one stopped. Four forward steps
    // reach 5 and the next wraps to 1; then Shift+Return wraps back to 5 and Shift+F3 goes to 4.
    // Changing one entry shifts the counts expected after it.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *count;
    } steps[] = {{Qt::Key_Return, {}, "2 of 5"},           {Qt::Key_F3, {}, "3 of 5"},
                 {Qt::Key_Return, {}, "4 of 5"},           {Qt::Key_Return, {}, "5 of 5"},
                 {Qt::Key_Return, {}, "1 of 5"},           {Qt::Key_Return, Qt::ShiftModifier, "5 of 5"},
                 {Qt::Key_F3, Qt::ShiftModifier, "4 of 5"}};
    for (const auto &step : steps) {
        w.press(step.key, step.modifiers);
        EXPECT_EQ(countText(page), step.count) << QKeySequence(step.key | step.modifiers).toString().toStdString();
    }
    // F3 from the page itself steps as well.
    page->browser()->setFocus();
    w.press(Qt::Key_F3);
    EXPECT_EQ(countText(page), "5 of 5");

    // Whatever is typed is plain text.
    const struct {
        QString query;
        QString count;
    } queries[] = {{"KALE", "1 of 5"},          {"leafy green", "1 of 1"}, {"zzz", "No matches"},
                   {".*", "No matches"},        {"(kale", "No matches"},   {QString(10000, 'k'), "No matches"},
                   {"Leaves grow", "1 of 400"}, {"e", "1 of 1000+"}};
    for (const auto &q : queries) {
        page->findBar()->field()->setFocus();
        // The field is emptied before each query, so no count depends on the query before it. The
        // text then goes in as one edit, which spares the 10000-character query as many key
        // presses.
        page->findBar()->field()->selectAll();
        QTest::keyClick(page->findBar()->field(), Qt::Key_Delete);
        page->findBar()->field()->insert(q.query);
        EXPECT_EQ(countText(page), q.count) << q.query.left(20).toStdString();
    }
    // The last query still has matches at this point, so there are marks on the page for Escape to
    // remove.
    page->findBar()->field()->setFocus();
    w.press(Qt::Key_Escape);
    EXPECT_FALSE(page->findBar()->isVisible()) << "Escape closes the bar";
    EXPECT_TRUE(page->browser()->extraSelections().isEmpty()) << "and removes its marks";
    EXPECT_EQ(page->browser()->document()->toHtml(), before) << "the page's text never held the marks";
    EXPECT_EQ(
        test::await(w.f.db->rawQuery("SELECT body FROM xenon_data WHERE id = 100")).value(0).value("body").toString(),
        storedBefore);
}

// Follows one text size through keys, wheel, limits, a second tab and a restart, then loads
// damaged stored values. The sizes move along a fixed ladder, not by a constant amount: 100, 110,
// 125, and later 150 and 175.
TEST(ReaderComforts, TheTextSizeStepsWithTheKeysAndTheWheelWithinItsLimitsAndIsRemembered)
{
    // The store is held outside the inner block, so it survives the first Window and supplies the
    // second one with the remembered size.
    auto preferences = std::make_shared<test::MemoryPreferences>();
    {
        Window w(preferences);
        DesktopHtmlView *page = w.open(100);
        ASSERT_TRUE(page);
        PageBrowser *browser = page->browser();
        const double base = browser->font().pointSizeF();
        // Walks the document's blocks and fragments in order and gives the width of the first
        // picture, or -1 when there is none. The assertion below that the width is above 0 keeps
        // the later scaling check from comparing two failures.
        auto pictureWidth = [&] {
            for (QTextBlock b = browser->document()->begin(); b.isValid(); b = b.next())
                for (auto it = b.begin(); !it.atEnd(); ++it)
                    if (it.fragment().charFormat().isImageFormat())
                        return it.fragment().charFormat().toImageFormat().width();
            return -1.0;
        };
        const double picture = pictureWidth();
        ASSERT_GT(picture, 0) << "the bullet is a picture";
        browser->setFocus();
        // The presses build on each other from the starting 100: up to 110, up to 125, down to
        // 110, then Ctrl+0 back to 100. The font is checked against the base size measured at 100,
        // so at 125 it must be 1.25 times the base and rounding errors cannot add up over the
        // steps.
        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            int percent;
        } keys[] = {{Qt::Key_Equal, Qt::ControlModifier, 110},
                    {Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, 125},
                    {Qt::Key_Minus, Qt::ControlModifier, 110},
                    {Qt::Key_0, Qt::ControlModifier, 100}};
        for (const auto &k : keys) {
            w.press(k.key, k.modifiers);
            EXPECT_EQ(w.settings()->textSize(), k.percent)
                << QKeySequence(k.key | k.modifiers).toString().toStdString();
            EXPECT_DOUBLE_EQ(browser->font().pointSizeF(), base * k.percent / 100.0);
        }
        // Ctrl with the wheel, a notch at a time, on the page's viewport.
        auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
            const QPoint at(100, 100);
            QWheelEvent event(at, browser->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              modifiers, Qt::NoScrollPhase, false);
            QApplication::sendEvent(browser->viewport(), &event);
            test::settle();
        };
        wheel(120, Qt::ControlModifier);
        EXPECT_EQ(w.settings()->textSize(), 110);
        // The remainder is carried between events. The first 60 leaves the size at 110, and the
        // second completes 120 and moves it to 125. High-resolution wheels and touchpads send such
        // small parts, and a step for each of them would make the text jump.
        wheel(60, Qt::ControlModifier);
        EXPECT_EQ(w.settings()->textSize(), 110) << "half a notch is not yet a step";
        wheel(60, Qt::ControlModifier);
        EXPECT_EQ(w.settings()->textSize(), 125);
        wheel(-120, Qt::NoModifier);
        EXPECT_EQ(w.settings()->textSize(), 125) << "the wheel alone scrolls";
        EXPECT_DOUBLE_EQ(pictureWidth(), picture * 1.25) << "pictures grow with the text";
        // Twenty presses are more than enough to reach the end of the ladder, so the surplus ones
        // show that the size stays at its limit instead of passing it or wrapping round. The same
        // holds for the minimum below.
        for (int i = 0; i < 20; ++i)
            w.press(Qt::Key_Equal, Qt::ControlModifier);
        EXPECT_EQ(w.settings()->textSize(), ReaderSettings::maximumTextSize);
        for (int i = 0; i < 20; ++i)
            w.press(Qt::Key_Minus, Qt::ControlModifier);
        EXPECT_EQ(w.settings()->textSize(), ReaderSettings::minimumTextSize);
        // Two steps up from the minimum give 75. That is neither a limit nor the default of 100,
        // so finding 75 after the restart can only mean that it was stored.
        w.press(Qt::Key_Equal, Qt::ControlModifier);
        w.press(Qt::Key_Equal, Qt::ControlModifier);
        EXPECT_EQ(w.settings()->textSize(), 75);
        // A second tab shows the same size.
        w.f.home->openTopic(101, true);
        // Until the new tab has come to the front `page()` may still give the first one, so the
        // wait asks for a different pointer and not merely for a page.
        ASSERT_TRUE(test::waitUntil([&] { return w.page() && w.page() != page; }));
        EXPECT_EQ(w.page()->browser()->textScale(), 75);
    }
    // A restart over the same store.
    Window again(preferences);
    EXPECT_EQ(again.settings()->textSize(), 75);
    DesktopHtmlView *page = again.open(100);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->browser()->textScale(), 75);

    // What the store holds may be anything: the wrong kind or out of range is the default.
    const QVariant stored[] = {QString("abc"), QString("1000"), QString("49"), QString("-5"), true, QString("")};
    for (const QVariant &value : stored) {
        // Each value gets its own store, storage and settings object, and no window is needed,
        // since only the loading is under test. The unusable width value beside it must likewise
        // come back as the default, false.
        auto prefs = std::make_shared<test::MemoryPreferences>();
        prefs->values.insert("text_size", value);
        prefs->values.insert("full_width", QString("sideways"));
        auto storage = std::make_shared<LocalStoragePrefsImpl>([prefs] { return prefs; });
        ReaderSettings settings(storage);
        test::await(settings.load());
        EXPECT_EQ(settings.textSize(), 100) << value.toString().toStdString();
        EXPECT_FALSE(settings.fullWidth());
    }
}

// Checks the limit on line length in a wide window, with full width chosen, and in a narrow
// window, and then that the Settings panel and the page follow the same text size. A `measure()`
// of 0 means that no limit applies and the text wraps at the viewport.
TEST(ReaderComforts, TheTextKeepsToAReadingMeasureUnlessTheReaderAsksForTheFullWidth)
{
    Window w;
    DesktopHtmlView *page = w.open(100);
    ASSERT_TRUE(page);
    PageBrowser *browser = page->browser();
    ASSERT_GT(browser->measure(), 0) << "on a wide window the text keeps to its measure";
    EXPECT_LT(browser->measure(), browser->viewport()->width());
    // The long paragraph's lines hold a comfortable number of characters.
    QTextBlock longest;
    // Picks the block with the most characters, which is the filler paragraph: 400 repeats of a
    // 23-character sentence, some 9200 characters. An invalid block has length 0, so the first
    // real block replaces the initial one.
    for (QTextBlock b = browser->document()->begin(); b.isValid(); b = b.next())
        if (b.length() > longest.length())
            longest = b;
    ASSERT_TRUE(longest.isValid());
    // Qt lays out a long document piece by piece. Asking for its size forces the layout to finish;
    // otherwise the line count below could cover only the part done so far.
    browser->document()->size(); // laid out whole
    ASSERT_GT(longest.layout()->lineCount(), 10);
    // The last line is left out because a paragraph may end after a few words, which would fail
    // the lower bound of 70 characters without saying anything about the measure.
    for (int i = 0; i + 1 < longest.layout()->lineCount(); ++i) {
        const int characters = longest.layout()->lineAt(i).textLength();
        EXPECT_GE(characters, 70) << "line " << i;
        EXPECT_LE(characters, 95) << "line " << i;
    }
    EXPECT_LE(longest.layout()->boundingRect().width(), browser->measure());

    // The Settings panel's choice.
    SettingsView settingsPanel(w.f.container);
    settingsPanel.readingSettings()->fullWidth()->click();
    EXPECT_TRUE(w.settings()->fullWidth());
    EXPECT_EQ(browser->measure(), 0) << "full width";
    settingsPanel.readingSettings()->fullWidth()->click();
    EXPECT_GT(browser->measure(), 0);
    // A narrow window wraps at its own width.
    w.routeStack.resize(700, 700);
    test::finishAnimations(&w.routeStack);
    test::settle();
    EXPECT_EQ(browser->measure(), 0);
    // The panel's text size sets every page's, and follows the keys.
    QComboBox *size = settingsPanel.readingSettings()->textSize();
    size->setCurrentIndex(size->findData(150));
    // Setting the index from code does not emit `activated`, which Qt keeps for a choice made by
    // the user. It is emitted by hand so that the panel treats the change as the reader's own.
    Q_EMIT size->activated(size->currentIndex());
    EXPECT_EQ(browser->textScale(), 150);
    // Now the change goes the other way: the setting steps from 150 to 175 and the combo box has
    // to follow, or the panel would show a size that the pages no longer have.
    w.settings()->stepTextSize(1);
    EXPECT_EQ(size->currentData().toInt(), 175);
}

// Selects one paragraph with the mouse, copies it with Ctrl+C, and checks the plain text and the
// HTML on the clipboard. Both must end with the line that names the topic.
TEST(ReaderComforts, ACopyNamesTheTopicItCameFromAndKeepsItsBoldAndItalic)
{
    Window w;
    DesktopHtmlView *page = w.open(100);
    ASSERT_TRUE(page);
    PageBrowser *browser = page->browser();
    // The first paragraph, selected with the mouse from its first to its last character.
    const QTextBlock first = browser->document()->findBlock(browser->document()->find("Kale is").position());
    QTextCursor start(first);
    QTextCursor end(first);
    end.movePosition(QTextCursor::EndOfBlock);
    // The two points lie two pixels outside the first and last cursor positions, so the drag takes
    // in the whole paragraph without a character lost at either edge.
    const QPoint from = browser->cursorRect(start).center() - QPoint(2, 0);
    const QPoint to = browser->cursorRect(end).center() + QPoint(2, 0);
    QTest::mousePress(browser->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(browser->viewport(), to);
    QTest::mouseRelease(browser->viewport(), Qt::LeftButton, {}, to);
    // `press` sends the key to the focus widget, so the browser must have the focus for Ctrl+C to
    // copy its selection.
    browser->setFocus();
    w.press(Qt::Key_C, Qt::ControlModifier);
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->text(), "Kale is a leafy green. Curly kale and lacinato KALE are two kinds of kale.\n"
                              "\u2014 Kale, Quillory");
    const QString html = copied->html();
    EXPECT_TRUE(html.contains("font-weight:700")) << html.toStdString();
    EXPECT_TRUE(html.contains("font-style:italic")) << html.toStdString();
    EXPECT_TRUE(html.contains("\u2014 Kale, Quillory"));
    // Reading the HTML back as plain text must give the same string as the text form, so an
    // application gets the same words and source line whichever form it pastes.
    EXPECT_EQ(QTextDocumentFragment::fromHtml(html).toPlainText(), copied->text());
}

// Page 0 is the navigator and the topics follow from 1, so three open topics leave page 3
// selected. The keys then lead through 2, 1, 0, 0, 1 and 2. The repeated 0 shows that Ctrl+PageUp
// stops at the first page and does not wrap to the last.
TEST(ReaderComforts, CtrlTabAndCtrlPageKeysMoveBetweenThePages)
{
    Window w;
    w.f.home->openTopic(100);
    w.f.home->openTopic(101, true);
    w.f.home->openTopic(102, true);
    test::finishAnimations(&w.routeStack);
    ASSERT_EQ(w.f.home->selectedPage(), 3);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int page;
    } keys[] = {{Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 2},
                {Qt::Key_PageUp, Qt::ControlModifier, 1},
                {Qt::Key_PageUp, Qt::ControlModifier, 0},
                {Qt::Key_PageUp, Qt::ControlModifier, 0},
                {Qt::Key_Tab, Qt::ControlModifier, 1},
                {Qt::Key_PageDown, Qt::ControlModifier, 2}};
    for (const auto &k : keys) {
        w.press(k.key, k.modifiers);
        test::finishAnimations(&w.routeStack);
        EXPECT_EQ(w.f.home->selectedPage(), k.page) << QKeySequence(k.key | k.modifiers).toString().toStdString();
    }
}

// Takes pictures of the find bar, of larger text and of the Settings panel over a topic from the
// shipped content, with a few checks that each state was really reached before its picture is
// saved.
TEST(ReaderComfortsScreens, ARealTopicWithTheFindBarAtTwoTextSizesAndTheSettingsPanel)
{
    RealTopic w;
    ASSERT_TRUE(w.open("Indian Gooseberry"));
    auto page = [&] { return w.page(); };
    page()->browser()->setFocus();
    QTest::keyClick(page()->browser(), Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(page()->findBar()->field(), "fruit");
    test::settle();
    // The number of matches depends on the shipped text, so only the form of the counter is
    // checked. "No matches" does not contain " of " and would fail.
    EXPECT_TRUE(page()->findBar()->count()->text().contains(" of "))
        << page()->findBar()->count()->text().toStdString();
    EXPECT_TRUE(w.routeStack.grab().save(test::screenshotPath("find_in_page.png")));
    // Three steps lead from 100 through 110 and 125 to 150. They are sent to the find field, which
    // shows that the size keys also work while the reader is typing a query.
    QTest::keyClick(page()->findBar()->field(), Qt::Key_Equal, Qt::ControlModifier);
    QTest::keyClick(page()->findBar()->field(), Qt::Key_Equal, Qt::ControlModifier);
    QTest::keyClick(page()->findBar()->field(), Qt::Key_Equal, Qt::ControlModifier);
    test::settle();
    EXPECT_EQ(page()->browser()->textScale(), 150);
    EXPECT_TRUE(w.routeStack.grab().save(test::screenshotPath("text_size_150.png")));
    // The size is put back before the Settings panel is shown, so its picture has the default text
    // size and not the 150 of the step before.
    w.container.read(readerSettingsProvider)->setTextSize(100);
    w.home->onDestinationSelected(6);
    test::finishAnimations(&w.routeStack);
    test::settle();
    EXPECT_TRUE(w.routeStack.grab().save(test::screenshotPath("settings_reading.png")));
}

// Covers both ways to the print preview: the Print button, which falls back to it after the
// browser fails to open, and the page's own `print()`, which goes there directly. The count of
// addresses passed to the launcher tells the two apart.
TEST(ReaderComforts, WhereTheBrowserDoesNotOpenThePrintPreviewPrintsTheSamePageToPdf)
{
    auto launcher = std::make_shared<test::RecordingUrlLauncher>();
    // The launcher records what it is asked to open but reports failure, which is what sends the
    // Print button on to the preview. The registry holding it must be in the container before the
    // view is built from it.
    launcher->opens = false;
    auto registry = std::make_shared<PluginRegistry>();
    registry->registerPlugin(PluginRegistry::urlLauncher, launcher);
    test::ContentFixture f(rows, {pluginRegistryProvider.overrideWithValue(registry)});
    TopicView view(f.container, 100);
    view.resize(900, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(test::waitUntil([&] { return view.toolbar() && view.toolbar()->item("Print")->isEnabled(); }));
    test::finishAnimations(&view);
    // Searches the program's top-level windows for a visible preview, since the test gets no
    // pointer to it from the code that opens it. The cast on the final return gives both returns
    // of the lambda the same type.
    auto preview = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QPrintPreviewDialog *>(w); dialog && dialog->isVisible())
                return dialog;
        return static_cast<QPrintPreviewDialog *>(nullptr);
    };
    QTest::mouseClick(view.toolbar()->item("Print"), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return preview() != nullptr; })) << "never a silent failure";
    EXPECT_EQ(launcher->opened.size(), 1) << "the browser was tried first";
    QPrintPreviewDialog *dialog = preview();
    EXPECT_TRUE(dialog->windowTitle().contains("Kale"));
    QTemporaryDir out;
    QPrinter *printer = dialog->printer();
    // The printer is turned to a PDF file before `paintRequested` is emitted by hand. That signal
    // is how the dialog asks for its pages to be drawn, so the real drawing code runs without a
    // printer or a click in the dialog.
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(out.filePath("kale.pdf"));
    Q_EMIT dialog->paintRequested(printer);
    QFile pdf(out.filePath("kale.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-") << "a PDF through the preview's printer";
    EXPECT_GT(pdf.size(), 1000);
    // The first preview has to be gone before the second is awaited. Otherwise `preview()` would
    // find the old dialog and the later wait would pass without a new one opening.
    dialog->close();
    test::settle();
    // The page printed is the print page, without its script.
    std::unique_ptr<QTextDocument> printed(printDocument(
        composePrintPage(Topic(100, "Kale", "<p>Kale is <b>leafy</b>.</p>"), "p{}", "example.org", 2026), "Kale"));
    EXPECT_TRUE(printed->toPlainText().contains("Kale is leafy."));
    EXPECT_FALSE(printed->toPlainText().contains("window.print"));
    // File > Print (Ctrl+P) goes straight to the preview.
    ASSERT_TRUE(view.htmlView() && view.htmlView()->page());
    EXPECT_TRUE(view.htmlView()->page()->print());
    ASSERT_TRUE(test::waitUntil([&] { return preview() != nullptr; }));
    // The count is still 1 from the button's attempt, so this second print did not go through the
    // launcher at all.
    EXPECT_EQ(launcher->opened.size(), 1) << "no browser this time";
    preview()->close();
}

// Exports notes in both formats and reads them back, then writes through the panel's dialog over
// an existing file, and last tries a destination that cannot be written.
TEST(ReaderComforts, NotesGoOutAsMarkdownOrHtmlExactlyAndAFolderThatCannotBeWrittenGetsNothing)
{
    test::ContentFixture f(rows);
    auto notes = f.container.read(notesServiceProvider);
    // The text mixes what either format could damage: tags, an ampersand, quotes, line breaks, a
    // character outside the basic plane, and runs of three and four backticks. A Markdown fence
    // around it therefore needs five backticks, since a shorter one could be closed by the note
    // itself.
    const QString hostile = "<b>bold?</b> & \"quotes\" 'single'\nsecond line\n```\nfenced ```` inside\n\U0001F33F leaf";
    test::await(notes->addNote(NoteAddState(100, "Steam it lightly.")));
    test::await(notes->addNote(NoteAddState(100, hostile)));
    test::await(notes->addNote(NoteAddState(101, "Cabbage & kale")));
    const QList<ExportedTopic> topics = test::await(collectNotes(notes));
    ASSERT_EQ(topics.size(), 2);
    // The Kale notes were added first and yet Cabbage comes first, so the order is not that of
    // adding. The two Kale notes are gathered under one topic, giving two topics for three notes.
    EXPECT_EQ(topics.at(0).title, "Cabbage") << "in the Notes panel's order";
    ASSERT_EQ(topics.at(1).notes.size(), 2);

    // Markdown: each note's fenced block holds its text exactly.
    const QString markdown = notesAsMarkdown(topics);
    EXPECT_TRUE(markdown.contains("\n## Kale\n"));
    const QString fence(5, '`');
    const qsizetype open = markdown.indexOf("\n" + fence + "text\n");
    ASSERT_GE(open, 0) << "a fence longer than the note's own backticks";
    // Skips the opening line of the fence: one line break, five backticks, then "text" and its
    // line break, 1 + 5 + 5 = 11 characters, written as the fence size plus 6. The note runs from
    // there to the line break before the closing fence.
    const qsizetype from = open + fence.size() + 6;
    EXPECT_EQ(markdown.mid(from, markdown.indexOf("\n" + fence + "\n", from) - from), hostile);
    EXPECT_TRUE(markdown.contains(topics.at(1).notes.at(0).created().toLocalTime().toString("yyyy-MM-dd HH:mm")));

    // HTML: escaped, and read back by a browser's rules to the same text.
    const QString html = notesAsHtml(topics);
    EXPECT_FALSE(html.contains("<b>bold?</b>"));
    QTextDocument read;
    read.setHtml(html);
    // The comparison covers the whole note with its line breaks, so the HTML must keep them as
    // well as escape the markup. Plain escaping alone would let the lines run together when read.
    EXPECT_TRUE(read.toPlainText().contains(hostile)) << read.toPlainText().toStdString();

    // Through the dialog of the Notes panel's button, into a file that exists already.
    QTemporaryDir dir;
    const QString path = dir.filePath("notes.html");
    {
        // The file starts with other content, so the exact comparison further down also proves
        // that an export replaces it and does not append.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    QStringList snackbars;
    // Recording starts before the button is clicked, so the message that ends the export cannot be
    // missed. The subscription is held in a variable for the rest of the test.
    Subscription messages = test::recordSnackbars(f.container, snackbars);
    NotesView panel(f.container);
    panel.show();
    QTest::mouseClick(panel.exportButton(), Qt::LeftButton);
    QFileDialog *dialog = test::openedFileDialog();
    ASSERT_TRUE(dialog);
    // The test emits `fileSelected` itself below and so never meets the question about replacing a
    // file. That is why the option behind the question is checked separately here.
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite)) << "replacing a file is confirmed first";
    Q_EMIT dialog->fileSelected(path);
    ASSERT_TRUE(test::waitUntil([&] { return !snackbars.isEmpty(); }));
    EXPECT_TRUE(snackbars.last().startsWith("Notes exported to ")) << snackbars.last().toStdString();
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), html);
    dialog->close();

    // A folder that cannot be written: said so, nothing written.
    QFile blocker(dir.filePath("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString failure = test::failureMessage(writeNotes(notes, dir.filePath("not-a-folder/notes.md")));
    EXPECT_TRUE(failure.startsWith("The notes could not be written to ")) << failure.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("not-a-folder/notes.md")));
    // The listing names the two files that the test expects, so a temporary or half-written file
    // left behind by the failed export would show up as a third entry.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"not-a-folder", "notes.html"})) << "no stray file";
}

// Puts the application's root in a main window and checks the menu texts in order, then triggers
// two entries and looks for their effect on the visible page.
TEST(ReaderComforts, TheMenusShowTheKeysAndActOnThePageInSight)
{
    Window w;
    QMainWindow main;
    auto key = std::make_shared<RouteStackKey>();
    auto *root = new AppRoot(w.f.container, key);
    // The window brings only an empty File menu with a known object name. The labels expected
    // below show it filled, with the Edit, View and Help menus after it.
    main.menuBar()->addMenu("&File")->setObjectName("menuFile");
    main.setCentralWidget(root);
    main.resize(1200, 800);
    main.show();
    test::finishAnimations(&main);
    QStringList labels;
    // Collects the texts menu by menu, leaving out separators and hidden entries. In a menu text,
    // what follows the tab character is shown in the shortcut column, so the comparison covers the
    // displayed keys too.
    for (QAction *menu : main.menuBar()->actions())
        for (QAction *entry : menu->menu()->actions())
            if (!entry->isSeparator() && entry->isVisible())
                labels << menu->text() + " > " + entry->text();
    EXPECT_EQ(labels, (QStringList{"&File > &Print...\tCtrl+P", "&File > &Export My Notes and Marks...",
                                   "&File > &Import My Notes and Marks...", "&Edit > &Copy\tCtrl+C",
                                   "&Edit > &Find in Page...\tCtrl+F", "&Edit > Find &Next\tF3",
                                   "&Edit > Find Pre&vious\tShift+F3", "&View > &Larger Text\tCtrl++",
                                   "&View > &Smaller Text\tCtrl+-", "&View > &Normal Text Size\tCtrl+0",
                                   "&View > Ne&xt Tab\tCtrl+Tab", "&View > P&revious Tab\tCtrl+Shift+Tab",
                                   "&View > Reopen &Closed Tab\tCtrl+Shift+T", "&Help > &User Manual",
                                   "&Help > &Keyboard Shortcuts", "&Help > &About Quillory"}));
    w.f.container.read(homeControllerProvider)->openTopic(100);
    // The page is searched for under `root` and not taken from `w.page()`, because `w` has its own
    // workspace on the same container and the menus must act on the page in the main window.
    auto page = [&]() -> DesktopHtmlView * {
        for (DesktopHtmlView *p : root->findChildren<DesktopHtmlView *>())
            if (p->isVisible() && !p->renderedHtml().isEmpty())
                return p;
        return nullptr;
    };
    ASSERT_TRUE(test::waitUntil([&] { return page() != nullptr; }));
    QMenu *edit = main.findChild<QMenu *>("menuEdit");
    ASSERT_TRUE(edit);
    // The index counts separators and hidden entries too, so it can differ from the position in
    // the labels above: Find in Page is the second label of the Edit menu but has index 2. Adding
    // an entry or separator before it breaks this line.
    edit->actions().at(2)->trigger(); // Find in Page
    EXPECT_TRUE(page()->findBar()->isVisible());
    main.findChild<QMenu *>("menuView")->actions().at(0)->trigger(); // Larger Text
    EXPECT_EQ(w.settings()->textSize(), 110);
}

// Checks what assistive technology reads from the find bar, and that Tab leads from the field
// through its three buttons in the order shown.
TEST(ReaderComforts, EveryIconButtonOfTheNewControlsHasAnAccessibleNameAndDescription)
{
    Window w;
    DesktopHtmlView *page = w.open(100);
    ASSERT_TRUE(page);
    page->openFind();
    for (QToolButton *button : page->findBar()->findChildren<QToolButton *>()) {
        // Buttons that are not on screen are passed over, as a reader cannot reach them in this
        // state.
        if (!button->isVisible())
            continue;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
        ASSERT_TRUE(accessible);
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty()) << button->text().toStdString();
        EXPECT_FALSE(accessible->text(QAccessible::Description).isEmpty()) << button->text().toStdString();
    }
    QAccessibleInterface *field = QAccessible::queryAccessibleInterface(page->findBar()->field());
    EXPECT_EQ(field->text(QAccessible::Name), "Find in page");
    // The bar's controls are reached with Tab, in order.
    page->findBar()->field()->setFocus();
    QTest::keyClicks(page->findBar()->field(), "kale");
    QStringList order;
    for (int i = 0; i < 3; ++i) {
        // Each Tab goes to the widget that the previous one focused, so the names are collected
        // along the real focus chain, starting at the field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->accessibleName();
    }
    EXPECT_EQ(order, (QStringList{"Previous match (Shift+F3)", "Next match (F3)", "Close find (Esc)"}));
}

// Opens 15 topics, more than have room for full titles, and uses the list button to read the full
// names and change tabs.
TEST(ReaderComforts, TheTabListNamesEveryTabInFullAndSwitchesToTheOneChosen)
{
    Window w;
    w.f.home->openTopic(100);
    // Topic 100 and the 14 generated topics 200 to 213 make 15 tabs.
    for (qint64 id = 200; id <= 213; ++id)
        w.f.home->openTopic(id, true);
    test::finishAnimations(&w.routeStack);
    ASSERT_EQ(w.f.tabs().size(), 15);
    // Titles may arrive after the tabs are made, so the last one is awaited. Otherwise the list
    // could be read while some entries still lack their names.
    ASSERT_TRUE(test::waitUntil([&] {
        const auto tabs = w.home->body()->tabBar()->tabs();
        return static_cast<ElidedLabel *>(tabs.last()->title())->text().startsWith("Medicinal");
    }));
    QToolButton *list = w.home->body()->tabBar()->button("All tabs");
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->accessibleDescription().isEmpty());
    QStringList entries;
    QString checked;
    // The menu runs its own loop while open: it is read, pictured and used from inside it.
    QTimer::singleShot(300, [&] {
        QMenu *menu = list->menu();
        for (QAction *entry : menu->actions()) {
            entries << entry->text();
            if (entry->isChecked())
                checked = entry->text();
        }
        EXPECT_TRUE(w.routeStack.window()->grab().save(test::screenshotPath("tab_list.png")));
        QPixmap shown = menu->grab();
        EXPECT_TRUE(shown.save(test::screenshotPath("tab_list_menu.png")));
        // Entry 0 is the navigator, 1 is Kale and 2 is topic 200, so entry 3 is topic 201 on page
        // 3. Triggering an action from code does not close the menu, so it is closed explicitly;
        // that ends its loop and lets the click return.
        menu->actions().at(3)->trigger();
        menu->close();
    });
    QTest::mouseClick(list, Qt::LeftButton);
    test::finishAnimations(&w.routeStack);
    ASSERT_EQ(entries.size(), 16) << "the navigator and the 15 topics";
    EXPECT_EQ(entries.at(0), "Navigator");
    EXPECT_EQ(entries.at(1), "Kale");
    EXPECT_EQ(entries.at(15), "Medicinal plant number 213 of the long list") << "in full";
    EXPECT_EQ(checked, entries.at(15)) << "the selected tab is marked";
    EXPECT_EQ(w.f.home->selectedPage(), 3) << "the chosen tab is selected";
}

// Goes through the life of the kept tabs: nothing stored by default, stored once the option is on,
// restored in a new Window, repaired when a topic is gone, ignored when malformed, and removed
// when the option goes off.
TEST(ReaderComforts, TheTabsComeBackAfterARestartWhenTheReaderAsksAndTopicsThatLeftAreDropped)
{
    auto preferences = std::make_shared<test::MemoryPreferences>();
    {
        Window w(preferences);
        w.f.home->openTopic(100);
        w.f.home->openTopic(101, true);
        test::finishAnimations(&w.routeStack);
        EXPECT_FALSE(preferences->values.contains("open_tabs")) << "off by default: nothing kept";
        SettingsView panel(w.f.container);
        EXPECT_FALSE(panel.readingSettings()->reopenTabs()->isChecked());
        // The option is turned on while two tabs are open. Opening a third and stepping back then
        // leaves page 2 of 3 selected, so the restart has to restore a selection that is not
        // simply the last tab.
        panel.readingSettings()->reopenTabs()->click();
        w.f.home->openTopic(102, true);
        w.f.home->previousTab();
        test::finishAnimations(&w.routeStack);
        ASSERT_EQ(w.f.home->selectedPage(), 2);
    }
    {
        Window again(preferences);
        ASSERT_TRUE(test::waitUntil([&] { return again.f.tabs().size() == 3; }));
        test::finishAnimations(&again.routeStack);
        EXPECT_EQ(again.f.home->state().openedTabs.at(0).openedTopic(), 100);
        EXPECT_EQ(again.f.home->state().openedTabs.at(2).openedTopic(), 102);
        EXPECT_EQ(again.f.home->selectedPage(), 2) << "the page that was selected";
    }
    // A topic that left the content is dropped; the selection goes with its neighbour.
    preferences->values.insert("open_tabs", QString(R"({"topics":[100,999,102],"selected":3})"));
    {
        Window again(preferences);
        ASSERT_TRUE(test::waitUntil([&] { return again.f.tabs().size() == 2; }));
        test::finishAnimations(&again.routeStack);
        EXPECT_EQ(again.f.home->state().openedTabs.at(1).openedTopic(), 102);
        EXPECT_EQ(again.f.home->selectedPage(), 2);
    }
    // Whatever else the store holds opens nothing.
    const QVariant stored[] = {QString("[1,2]"),
                               QString(R"({"topics":"100","selected":1})"),
                               QString(R"({"topics":[100.5],"selected":1})"),
                               QString(R"({"topics":[100],"selected":7})"),
                               true,
                               QString("{")};
    for (const QVariant &value : stored) {
        preferences->values.insert("open_tabs", value);
        Window again(preferences);
        // There is no event to wait for when nothing should happen, so the window gets some time
        // in which a wrongly restored tab would appear.
        test::settle(20);
        EXPECT_TRUE(again.f.tabs().isEmpty()) << value.toString().toStdString();
    }
    // Turned off, the kept tabs are forgotten.
    preferences->values.insert("open_tabs", QString(R"({"topics":[100],"selected":1})"));
    Window last(preferences);
    SettingsView panel(last.f.container);
    EXPECT_TRUE(panel.readingSettings()->reopenTabs()->isChecked());
    panel.readingSettings()->reopenTabs()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !preferences->values.contains("open_tabs"); }));
}

// Repeats the find bar picture in the dark theme, and checks the palette and one pixel of the
// drawn page.
TEST(ReaderComfortsScreens, ARealTopicInTheDarkThemeWithTheFindBarOpen)
{
    // The theme is taken before any view is made, as at the program's start.
    AppTheme::setDark(true);
    AppTheme::applyTo(*qApp);
    {
        RealTopic w;
        ASSERT_TRUE(w.open("Indian Gooseberry"));
        auto page = [&] { return w.page(); };
        EXPECT_EQ(page()->browser()->palette().color(QPalette::Base), AppTheme::darkScheme().surface);
        page()->browser()->setFocus();
        QTest::keyClick(page()->browser(), Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(page()->findBar()->field(), "amla");
        test::settle();
        // Takes the second word of the counter. "1 of 12" gives "of", while "No matches" would
        // give "matches" and fail, whatever the number of matches in the shipped text.
        EXPECT_EQ(page()->findBar()->count()->text().section(' ', 1, 1), "of");
        EXPECT_TRUE(w.routeStack.grab().save(test::screenshotPath("dark_find_in_page.png")));
        // A picture of the page keeps light text on the dark surface.
        const QImage shot = page()->browser()->viewport()->grab().toImage();
        // The pixel lies five in from the lower right corner, where the surface is likely to be
        // clear of text. Lightness runs from 0 to 255, so a value below 60 rules out a light page.
        EXPECT_LT(QColor(shot.pixel(shot.width() - 5, shot.height() - 5)).lightness(), 60) << "a dark surface";
    }
    AppTheme::setDark(false);
    AppTheme::applyTo(*qApp);
}

// Applies one check to the tool buttons in view, first with a topic and its find bar open, then
// with the Settings panel shown.
TEST(ReaderComforts, EveryIconButtonOfTheWorkspaceTellsAScreenReaderWhatItIs)
{
    Window w;
    DesktopHtmlView *page = w.open(100);
    ASSERT_TRUE(page);
    page->openFind();
    // `where` is added to the failure messages, since the same check runs on two screens. The
    // lambda returns nothing because ASSERT_TRUE needs that, and a failed assertion leaves only
    // the lambda, so the second screen is still checked.
    auto check = [](QWidget *root, const char *where) {
        int checked = 0;
        for (QToolButton *button : root->findChildren<QToolButton *>()) {
            // Buttons on hidden tabs or panels are skipped. The question is asked relative to
            // `root`, so it does not depend on whether the root itself is on screen.
            if (!button->isVisibleTo(root))
                continue;
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
            ASSERT_TRUE(accessible);
            const QString name = accessible->text(QAccessible::Name);
            EXPECT_FALSE(name.isEmpty()) << where << ": " << button->text().toStdString();
            // An icon button's text can be the word that the icon font turns into a picture. A
            // name equal to it would make a screen reader speak the icon's code word and not the
            // action.
            EXPECT_NE(name, button->text()) << where << ": a glyph's ligature is no name";
            EXPECT_FALSE(accessible->text(QAccessible::Description).isEmpty()) << where << ": " << name.toStdString();
            ++checked;
        }
        // Without this lower bound the check would also pass if the search found no buttons at
        // all.
        EXPECT_GT(checked, 3) << where;
    };
    check(&w.routeStack, "the workspace with a topic");
    w.f.home->onDestinationSelected(6);
    test::finishAnimations(&w.routeStack);
    check(&w.routeStack, "the Settings panel");
}
