// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/features/home/home_controller.h"
#include "app/features/home/home_view.h"
#include "app/features/home/tab_controller.h"
#include "app/features/topic/topic_controller.h"
#include "app/features/html_view/html_view.h"
#include "app/features/topic/topic_view.h"
#include "app/features/translation/translations_menu.h"
#include "app/shared/services/api_client.h"
#include "app/shared/services/asset_loader.h"
#include "app/shared/services/device_service.h"
#include "app/shared/services/translation_service.h"
#include "support/scripted_server.h"
#include "support/workspace_screen.h"
#include "translation_server/translator.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTcpServer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QToolButton>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

using namespace qly;

namespace {

// A coroutine that completes at once with a fixed identity, so the API client gets a device
// without anything being read from the machine running the test.
QCoro::Task<Device> device()
{
    co_return Device{"machine-1", "test", OS::linux};
}

// Points the translation client of one container at a loopback port. The address is fixed when the
// override is built, so the port must be known before the workspace is constructed. What listens
// there decides the scenario: a scripted server, the real local translator, or nothing at all.
Override translationsAt(quint16 port)
{
    return translateApiClientProvider.overrideWithValue(
        std::make_shared<ApiClient>(QUrl(QString("http://127.0.0.1:%1/language/translate/v2").arg(port)), device));
}

// The topic views of every tab, shown or not.
QList<TopicView *> topicViews(HomeView *home)
{
    // The search goes through the whole widget tree, so its order is not the order of the tabs.
    // Where a particular topic matters, pick the view by topicId() and not by position.
    return home->findChildren<TopicView *>();
}

// Gives the page's plain text without surrounding whitespace, or an empty string when there is no
// HTML view, no page, or the page itself is hidden. Empty therefore means nothing to read yet, and
// a wait for changed text must also rule it out.
QString shownText(TopicView *view)
{
    HtmlView *html = view->htmlView();
    if (!html)
        return {};
    // isHidden() looks only at the page's own flag and not at its parents, so a page in a
    // background tab still gives its text. The check of both tabs after "Show original" depends on
    // this.
    return html->page() && !html->page()->isHidden() ? html->page()->browser()->toPlainText().trimmed() : QString();
}

// Whether the page shows the line of a failed translation.
bool unavailable(TopicView *view)
{
    // isVisible() also needs every parent to be visible, unlike the isHidden() test in
    // shownText(). A line in a background tab counts as absent, so a false result says something
    // about the line only while its tab is in front.
    return view->htmlView() && view->htmlView()->unavailableLine() && view->htmlView()->unavailableLine()->isVisible();
}

// Joins the texts of the line's labels and buttons with single spaces, in child order, so one
// comparison covers wording and sequence. It uses the line without a null check: call it only
// after unavailable() has returned true.
QString unavailableText(TopicView *view)
{
    QStringList parts;
    for (QWidget *part : view->htmlView()->unavailableLine()->findChildren<QWidget *>())
        if (auto *label = qobject_cast<QLabel *>(part))
            parts << label->text();
        else if (auto *button = qobject_cast<QPushButton *>(part))
            parts << button->text();
    return parts.join(' ');
}

// Finds a button of the failure line by its object name, such as "retryTranslation" or
// "showOriginal". The result is null if no child button has that name, and the line itself must
// already exist.
QPushButton *lineButton(TopicView *view, const char *name)
{
    return view->htmlView()->unavailableLine()->findChild<QPushButton *>(name);
}

// Chooses the language in the page's own menu, with the mouse.
void chooseInMenu(TopicView *view, const QString &language)
{
    // The click opens the menu, but its entries may arrive later, which is why the label is waited
    // for before its row is looked up.
    QTest::mouseClick(view->toolbar()->item("Translate"), Qt::LeftButton);
    TranslationsMenu *menu = view->toolbar()->translationsMenu();
    // A fatal assertion in a helper leaves only the helper. The calling test runs on, and its next
    // wait then fails as well.
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return menu->labels().contains(language); }));
    QListWidgetItem *item = menu->list()->item(static_cast<int>(menu->labels().indexOf(language)));
    // Scrolling has to come before visualItemRect(), which gives the row's place in the viewport
    // as scrolled now. For a row further down the list, the click would otherwise land outside the
    // visible area.
    menu->list()->scrollToItem(item);
    QTest::mouseClick(menu->list()->viewport(), Qt::LeftButton, {}, menu->list()->visualItemRect(item).center());
}

// Returns null while no view of the topic exists, so waits test the pointer before they pass it to
// ready().
TopicView *viewOf(HomeView *home, qint64 topic)
{
    for (TopicView *view : topicViews(home))
        if (view->controller().topicId() == topic)
            return view;
    return nullptr;
}

// True once the view, its page and the rendered HTML all exist. They are tested in that order
// because each is reached through the one before. Visibility plays no part, so a background tab
// can be ready too.
bool ready(TopicView *view)
{
    return view->htmlView() && view->htmlView()->page() && !view->htmlView()->page()->renderedHtml().isEmpty();
}

} // namespace

// One workspace goes through success, refusal, a second attempt and the return to the original.
// Each stage starts from the state the last one left, and server.received keeps growing, so the
// stages cannot be reordered on their own.
TEST(TranslationScreens, EveryTopicViewFollowsTheLanguageAndShowsWhatGoesWrong)
{
    // Declared before the workspace so that it is destroyed after it: the client never outlives
    // the server it talks to.
    test::ScriptedServer server;
    const quint16 port = server.start();
    server.body = R"({"data": {"translations": [{"translatedText": "<p>Texto traducido</p>"}]}})";
    test::ShippedWorkspace c({1280, 800}, {translationsAt(port)});
    c.home->openTopic(30279);
    // The new tab comes to the front and takes index 0, which moves topic 30279 to index 1. That
    // is why animateTo(1) below shows the topic opened first.
    c.home->openTopicOnNewTab(30292);
    ASSERT_TRUE(test::waitUntil([&] {
        const auto views = topicViews(c.view);
        return views.size() == 2 && ready(views[0]) && ready(views[1]);
    }));
    EXPECT_TRUE(server.received.isEmpty()) << "no language chosen: no request";

    // Only the page the reader sees asks for its text; the other asks once it is shown.
    c.home->translate({"Spanish", "es"});
    ASSERT_TRUE(test::waitUntil([&] { return server.received.size() == 1; }));
    // The wait above ends at the first request. Without this pause, a second one wrongly sent by
    // the hidden tab could arrive after the count and go unnoticed.
    test::settle(10);
    EXPECT_EQ(server.received.size(), 1) << "the hidden tab sent nothing";
    // The field q carries the text to translate. Its lack of "Glycolysis" shows that the request
    // came from topic 30292, the tab in front, and not from 30279.
    EXPECT_FALSE(QJsonDocument::fromJson(server.received[0].body).object().value("q").toString().contains("Glycolysis"));
    c.home->tabController()->animateTo(1);
    ASSERT_TRUE(test::waitUntil([&] { return server.received.size() == 2; })) << "shown, the first tab asks";
    EXPECT_TRUE(QJsonDocument::fromJson(server.received[1].body).object().value("q").toString().contains("Glycolysis"));
    TopicView *first = nullptr;
    for (TopicView *view : topicViews(c.view))
        if (view->controller().topicId() == 30279)
            first = view;
    ASSERT_NE(first, nullptr);
    // The second request reaching the server says nothing about the page yet: the answer still has
    // to travel back and be rendered.
    ASSERT_TRUE(test::waitUntil([&] { return shownText(first) == "Texto traducido"; }));
    // This pointer is used until the end of the test, through a refusal and the return to English,
    // so the view must hide and reuse the line and not delete it.
    QLabel *line = first->htmlView()->translatedLine();
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisible());
    EXPECT_TRUE(line->text().startsWith("Machine translated from English, ")) << line->text().toStdString();
    // The print page prints what the reader reads.
    ASSERT_TRUE(test::waitUntil([&] { return first->controller().printPort().has_value(); }));
    // Replies are children of their manager. Declared after it, the owning pointer releases the
    // reply first; in the opposite order the reply would be deleted twice.
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> printed(
        network.get(QNetworkRequest(QUrl(QString("http://127.0.0.1:%1/").arg(*first->controller().printPort())))));
    ASSERT_TRUE(test::waitUntil([&] { return printed->isFinished(); }));
    EXPECT_TRUE(printed->readAll().contains("Texto traducido"));

    // A refusal brings back the topic as written, with a line that says so and the service's
    // reason as its tooltip; while a request runs the view keeps what it showed.
    server.status = 400;
    server.body = R"({"error": {"detail": "Translation into \"fr\" is not available on this machine"}})";
    c.home->translate({"French", "fr"});
    // No wait may be put before this check. It reads the page before the event loop has had a
    // chance to deliver the refusal.
    EXPECT_EQ(shownText(first), "Texto traducido") << "until the answer comes";
    ASSERT_TRUE(test::waitUntil([&] { return unavailable(first); }));
    // The restored text is awaited separately, since the line may appear before the page has been
    // rendered again.
    EXPECT_TRUE(test::waitUntil([&] { return shownText(first).contains("Pathway"); }))
        << shownText(first).left(80).toStdString();
    // The tooltip is the "detail" string of the JSON error with its escapes resolved, so \"fr\" in
    // the body appears as "fr" in plain quotes.
    EXPECT_EQ(first->htmlView()->unavailableLine()->toolTip(),
              "Translation into \"fr\" is not available on this machine");
    EXPECT_FALSE(line->isVisible());
    // Chosen again, the same language is tried again.
    server.status = 200;
    server.body = R"({"data": {"translations": [{"translatedText": "<p>Texte traduit</p>"}]}})";
    c.home->translate({"French", "fr"});
    ASSERT_TRUE(test::waitUntil([&] { return shownText(first) == "Texte traduit"; }));

    // "Show original" brings every page back as written, without a request.
    const qsizetype sent = server.received.size();
    // Emits the label's signal directly, as a click on its link would, so the test need not find
    // where the link is drawn.
    QMetaObject::invokeMethod(line, "linkActivated", Q_ARG(QString, "original"));
    // Gives a mistaken request time to arrive before the count is compared with the one taken
    // earlier.
    test::settle();
    // Going back is stored as a choice of English and not as an empty state; an empty optional
    // would fail this comparison.
    EXPECT_EQ(c.home->state().translation, (Translation{"English", "en"}));
    EXPECT_EQ(server.received.size(), sent);
    EXPECT_FALSE(line->isVisible());
    for (TopicView *view : topicViews(c.view))
        EXPECT_TRUE(test::waitUntil([&] { return shownText(view).contains("Pathway"); }))
            << shownText(view).left(80).toStdString();
}

TEST(TranslationScreens, TheMenuListsTheLanguagesInOrderAndHighlightsTheChosenOne)
{
    // A server of the test's own: the build's translation address may be answered by whatever
    // runs on this machine.
    test::ScriptedServer server;
    const quint16 port = server.start();
    server.body = R"({"data": {"translations": [{"translatedText": "<p>Texto traducido</p>"}]}})";
    test::ShippedWorkspace c({1280, 800}, {translationsAt(port)});
    c.home->openTopic(30279);
    ASSERT_TRUE(test::waitUntil([&] { return !topicViews(c.view).isEmpty() && ready(topicViews(c.view).first()); }));
    TopicView *view = topicViews(c.view).first();
    QToolButton *translate = view->toolbar()->item("Translate");
    ASSERT_NE(translate, nullptr);
    ASSERT_TRUE(translate->isEnabled());
    translate->click();
    TranslationsMenu *menu = view->toolbar()->translationsMenu();
    ASSERT_NE(menu, nullptr);
    // The list is filled after the menu opens. A threshold well above one also keeps a single
    // error entry from passing as the language list.
    ASSERT_TRUE(test::waitUntil([&] { return menu->labels().size() > 50; }));
    EXPECT_TRUE(menu->isVisible());
    EXPECT_LE(menu->height(), TranslationsMenu::maxHeight);

    QStringList expected;
    // The expected names come from the workspace's own service, so a change to the language file
    // needs no change here.
    for (const Translation &t : test::await(c.container.read(translationServiceProvider)->getTranslations()))
        expected << t.language;
    EXPECT_EQ(menu->labels(), expected) << "in the file's order";
    // Nothing has been chosen in this workspace yet, so no row is highlighted.
    EXPECT_EQ(menu->currentRow(), -1);

    // Pressing an entry chooses it and closes the menu; opened again, it is highlighted.
    const int spanish = static_cast<int>(expected.indexOf("Spanish"));
    // The index found in the expected names serves as a row number because the labels were just
    // shown to match them one for one.
    QListWidgetItem *item = menu->list()->item(spanish);
    menu->list()->scrollToItem(item);
    QTest::mouseClick(menu->list()->viewport(), Qt::LeftButton, {}, menu->list()->visualItemRect(item).center());
    EXPECT_FALSE(menu->isVisible());
    ASSERT_TRUE(c.home->state().translation.has_value());
    EXPECT_EQ(*c.home->state().translation, (Translation{"Spanish", "es"}));
    translate->click();
    EXPECT_EQ(menu->currentRow(), spanish);
    // Row 0 stands for an entry that is not chosen, so the comparison needs Spanish to be on some
    // other row. It proves the highlight is painted and not merely reported by currentRow().
    EXPECT_NE(menu->list()->item(spanish)->background().color(), menu->list()->item(0)->background().color());
    menu->hide();

    // A broken language list: the reason is the menu's single entry.
    QTemporaryDir dir;
    QFile broken(dir.filePath("language.csv"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("English;en\nSpanish;es\n");
    // Closing flushes the buffered text to disk; the loader could otherwise read an empty file.
    broken.close();
    // A second container, apart from the workspace, whose asset loader reads from the temporary
    // directory. The workspace keeps its working language list.
    ProviderContainer other({test::closedServices(), translationServiceProvider.overrideWithValue(
                                                         std::make_shared<AssetsTranslationServiceImpl>(
                                                             std::make_shared<AssetLoader>(dir.path())))});
    TranslationsMenu failing(other);
    // A lone entry with empty text does not satisfy the wait; only a message does.
    ASSERT_TRUE(test::waitUntil([&] { return failing.labels().size() == 1 && !failing.labels().first().isEmpty(); }));
    EXPECT_TRUE(failing.labels().first().contains("Line 3")) << failing.labels().first().toStdString();
}

// A real topic in Spanish through the local service, with the menu open: the screen as the reader sees it.
TEST(TranslationScreens, ATopicInSpanishWithTheMenuOpen)
{
    translation::TranslationServer server;
    if (!server.available().contains("es"))
        GTEST_SKIP() << "the English-Spanish pair is not installed (scripts/install-deps.sh installs it)";
    // Port 0 lets the system pick a free port, and start() returns the one in use. A result of 0
    // means the server did not start.
    const quint16 port = server.start(0);
    ASSERT_NE(port, 0);
    test::ShippedWorkspace c({1400, 900}, {translationsAt(port)});
    c.home->openTopic(30279);
    ASSERT_TRUE(test::waitUntil([&] { return !topicViews(c.view).isEmpty() && ready(topicViews(c.view).first()); }));
    TopicView *view = topicViews(c.view).first();
    // Kept as the baseline: the translation is recognised later by the text no longer being equal
    // to this.
    const QString english = shownText(view);
    view->toolbar()->item("Translate")->click();
    TranslationsMenu *menu = view->toolbar()->translationsMenu();
    ASSERT_TRUE(test::waitUntil([&] { return menu->labels().contains("Spanish"); }));
    // What this machine translates comes first and can be chosen; the rest says why it cannot.
    const QStringList installed = server.available();
    // A disabled last row is the sign that the list of installed pairs has been applied. Counting
    // earlier could take every row as enabled. The wait needs at least one listed language that is
    // not installed.
    ASSERT_TRUE(
        test::waitUntil([&] { return !(menu->list()->item(menu->list()->count() - 1)->flags() & Qt::ItemIsEnabled); }));
    int enabled = 0;
    // Counts only the unbroken run of enabled rows at the top, so an installed language placed
    // below a disabled one makes the total too small. The bound ends the loop if no row is
    // disabled.
    while (enabled < menu->list()->count() && (menu->list()->item(enabled)->flags() & Qt::ItemIsEnabled))
        ++enabled;
    // The extra one is English, the source language, which needs no pair. With only "es"
    // installed, the size is 1 and two rows are enabled.
    EXPECT_EQ(enabled, installed.size() + 1) << "English and the installed pairs";
    for (int row = enabled; row < menu->list()->count(); ++row)
        EXPECT_TRUE(menu->list()->item(row)->toolTip().startsWith("No translation into")) << row;
    // Typing jumps to the languages a letter begins.
    QTest::keyClicks(menu->list(), "Sp");
    // The two keys arrive in quick succession, so the list searches for the prefix "Sp" and not
    // for "S" and then "p".
    EXPECT_EQ(menu->list()->currentItem()->text(), "Spanish");
    const int spanish = static_cast<int>(menu->labels().indexOf("Spanish"));
    QListWidgetItem *item = menu->list()->item(spanish);
    menu->list()->scrollToItem(item);
    QTest::mouseClick(menu->list()->viewport(), Qt::LeftButton, {}, menu->list()->visualItemRect(item).center());
    // A real translation takes longer than a scripted answer, hence the limit of 20000. Empty text
    // is excluded because a page hidden for a moment also differs from the English.
    ASSERT_TRUE(test::waitUntil([&] { return shownText(view) != english && !shownText(view).isEmpty(); }, 20000));
    // An error message would also differ from the English text and pass the wait above, so it is
    // ruled out here.
    EXPECT_FALSE(shownText(view).startsWith("error:")) << shownText(view).toStdString();
    EXPECT_TRUE(shownText(view).contains("Glucosa") || shownText(view).contains("glucosa"));
    test::settle();
    test::finishAnimations(&c.routeStack);

    view->toolbar()->item("Translate")->click();
    test::settle();
    // The menu is a window of its own and is missing from a grab of the route stack, so it is
    // grabbed separately and painted on top.
    QImage shot = c.routeStack.grab().toImage();
    QPainter painter(&shot);
    // A window's pos() is in screen coordinates and has to be mapped into the stack. With the
    // stack at (100, 50) and the menu at (300, 90), the menu is drawn at (200, 40).
    painter.drawImage(c.routeStack.mapFromGlobal(menu->pos()), menu->grab().toImage());
    painter.end();
    EXPECT_TRUE(shot.save(test::screenshotPath("topic_spanish_menu.png")));
    menu->hide();
}

// The translation service refuses connections: the topic stays as written under a line that says
// so, later topics open in English without asking, and Retry asks again once the service is back.
TEST(TranslationScreens, ARefusedTranslationKeepsTheOriginalAndLaterTopicsOpenInEnglish)
{
    // Listening on port 0 and closing again yields a port number that was free a moment ago. The
    // same number is used later, when the service comes back.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close(); // nothing listens there: connections are refused
    test::ShippedWorkspace c({1280, 800}, {translationsAt(port)});
    c.home->openTopic(30279);
    ASSERT_TRUE(test::waitUntil([&] { return viewOf(c.view, 30279) && ready(viewOf(c.view, 30279)); }));
    TopicView *first = viewOf(c.view, 30279);
    const QString english = shownText(first);
    ASSERT_TRUE(english.contains("Pathway"));

    chooseInMenu(first, "Spanish");
    ASSERT_TRUE(test::waitUntil([&] { return unavailable(first); }));
    EXPECT_EQ(shownText(first), english) << "the page as written, not an error in its place";
    EXPECT_EQ(unavailableText(first), "Translation into Spanish is not available right now. Retry \u00B7 Show original");
    EXPECT_FALSE(first->htmlView()->unavailableLine()->toolTip().isEmpty()) << "the reason, for who asks";
    // The failed language stays in the state, which is how later topics and Retry still refer to
    // Spanish.
    EXPECT_EQ(c.home->state().translation, (Translation{"Spanish", "es"})) << "the choice stays";
    test::finishAnimations(&c.routeStack);
    EXPECT_TRUE(c.routeStack.grab().save(test::screenshotPath("translation_unavailable.png")));

    // The service is back, but a topic opened now does not ask: it opens in English with the line.
    test::ScriptedServer server;
    // Listens on the remembered port and does not call start(), because the workspace's client was
    // built with that address and cannot be redirected.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, port));
    server.body = R"({"data": {"translations": [{"translatedText": "<p>Texto traducido</p>"}]}})";
    c.home->openTopicOnNewTab(30292);
    ASSERT_TRUE(test::waitUntil([&] { return viewOf(c.view, 30292) && ready(viewOf(c.view, 30292)); }));
    TopicView *second = viewOf(c.view, 30292);
    ASSERT_TRUE(test::waitUntil([&] { return unavailable(second); }));
    // Leaves time for an unwanted request, so that the empty list checked below means the new
    // topic really did not ask.
    test::settle(10);
    EXPECT_FALSE(shownText(second).isEmpty());
    EXPECT_NE(shownText(second), "Texto traducido");
    EXPECT_TRUE(server.received.isEmpty());

    // Retry asks again: the page shown translates, and the other one once it is shown.
    QTest::mouseClick(lineButton(second, "retryTranslation"), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return shownText(second) == "Texto traducido"; }));
    EXPECT_FALSE(unavailable(second));
    EXPECT_TRUE(second->htmlView()->translatedLine()->isVisible());
    // Exactly one request: the first topic is in the background and has not asked again yet.
    EXPECT_EQ(server.received.size(), 1);
    c.home->tabController()->animateTo(1);
    ASSERT_TRUE(test::waitUntil([&] { return shownText(first) == "Texto traducido"; }));
    EXPECT_FALSE(unavailable(first));

    // Refused again: "Show original" goes back to English for every page.
    server.status = 503;
    server.body = R"({"error": {"detail": "Busy"}})";
    chooseInMenu(first, "French");
    // The line was just seen to be gone from this view, so this wait can only be met by the new
    // refusal and not by a leftover of the Spanish one.
    ASSERT_TRUE(test::waitUntil([&] { return unavailable(first); }));
    EXPECT_EQ(unavailableText(first), "Translation into French is not available right now. Retry \u00B7 Show original");
    EXPECT_TRUE(test::waitUntil([&] { return shownText(first) == english; })) << "the page as written again";
    QTest::mouseClick(lineButton(first, "showOriginal"), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(c.home->state().translation, (Translation{"English", "en"}));
    // This tab is still in front, so false here means the line itself is hidden and not merely its
    // tab.
    EXPECT_FALSE(unavailable(first));
    EXPECT_TRUE(test::waitUntil([&] { return shownText(first) == english; }));
}

// A topic shown translated prints one heading, the translated one, as its title too.
TEST(TranslationScreens, ATranslatedTopicPrintsOneHeadingInItsLanguage)
{
    test::ScriptedServer server;
    const quint16 port = server.start();
    server.body =
        R"({"data": {"translations": [{"translatedText": "<h2 id=\"topic-name\">Gluc\u00f3lisis - V\u00eda metab\u00f3lica</h2><p>Texto traducido</p>"}]}})";
    test::ShippedWorkspace c({1280, 800}, {translationsAt(port)});
    c.home->openTopic(30279);
    ASSERT_TRUE(test::waitUntil([&] { return viewOf(c.view, 30279) && ready(viewOf(c.view, 30279)); }));
    TopicView *view = viewOf(c.view, 30279);
    chooseInMenu(view, "Spanish");
    ASSERT_TRUE(test::waitUntil([&] { return shownText(view).contains("Texto traducido"); }))
        << shownText(view).left(200).toStdString() << " " << server.received.size();
    ASSERT_TRUE(test::waitUntil([&] { return view->controller().printPort().has_value(); }));
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> printed(
        network.get(QNetworkRequest(QUrl(QString("http://127.0.0.1:%1/").arg(*view->controller().printPort())))));
    ASSERT_TRUE(test::waitUntil([&] { return printed->isFinished(); }));
    const QString page = QString::fromUtf8(printed->readAll());
    EXPECT_TRUE(page.startsWith(QString::fromUtf8("<html><title>Gluc\u00f3lisis - V\u00eda metab\u00f3lica</title>")))
        << page.left(120).toStdString();
    // The search text leaves out the closing bracket so that headings with attributes count too,
    // as the printed h1 with its class does.
    EXPECT_EQ(page.count("<h1"), 1);
    EXPECT_EQ(page.count("<h2"), 0) << "no second heading";
    // The paragraph directly follows the opening of the watermark block, which shows that the
    // translated h2 was moved out of the body into the h1 and not copied.
    EXPECT_TRUE(page.contains(QString::fromUtf8(
        "<h1 class=\"main-title\">Gluc\u00f3lisis - V\u00eda metab\u00f3lica</h1><div class=\"watermark\"><p>Texto traducido</p>")));
    EXPECT_FALSE(page.contains("Glycolysis - Metabolic Pathway")) << "the English name is not printed";
}
