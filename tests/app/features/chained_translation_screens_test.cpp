// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/features/home/home_controller.h"
#include "app/features/home/home_view.h"
#include "app/features/html_view/html_view.h"
#include "app/features/topic/topic_controller.h"
#include "app/features/topic/topic_view.h"
#include "app/features/translation/translations_menu.h"
#include "app/shared/services/api_client.h"
#include "app/shared/services/device_service.h"
#include "app/shared/services/translation_service.h"
#include "support/workspace_screen.h"
#include "translation_server/translator.h"

#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qly;

namespace {

// Runs a translation server inside the test and points the app's translation client at it, then
// reads a topic in French that is reached through Spanish. The menu must mark such languages, the
// page must change and a line must say it is machine translated; two screenshots record the
// result. This coroutine gives the client a fixed device, so nothing depends on the machine
// running the test.
QCoro::Task<Device> readerDevice()
{
    co_return Device{"machine-1", "test", OS::linux};
}

// Gives the text a reader would see now. It is empty while there is no view or its page is hidden,
// and starts with "unavailable: " when that line is shown in place of a page, so callers can wait
// on the text alone.
QString pageText(TopicView *view)
{
    HtmlView *html = view->htmlView();
    if (!html)
        return {};
    if (html->unavailableLine() && html->unavailableLine()->isVisible())
        return "unavailable: " + html->unavailableLine()->findChild<QLabel *>()->text();
    return html->page() && !html->page()->isHidden() ? html->page()->browser()->toPlainText().trimmed() : QString();
}

} // namespace

TEST(ChainedTranslationScreens, FrenchIsOfferedThroughSpanishAndThePageSaysItIsMachineTranslated)
{
    translation::TranslationServer server;
    // Language pairs are installed separately, so their absence skips the test instead of failing
    // it.
    if (!server.routeTo("fr"))
        GTEST_SKIP() << "no pair leads to French here (scripts/install-deps.sh installs them)";
    // Port 0 lets the system choose a free port, so parallel runs do not collide. The number
    // returned goes into the client's URL below.
    const quint16 port = server.start(0);
    ASSERT_NE(port, 0);
    test::ShippedWorkspace c({1400, 900},
                             {translateApiClientProvider.overrideWithValue(std::make_shared<ApiClient>(
                                 QUrl(QString("http://127.0.0.1:%1/language/translate/v2").arg(port)), readerDevice))});
    c.home->openTopic(30279);
    TopicView *view = nullptr;
    // The view, its HTML part and the page appear one after another. Each is checked before it is
    // used, and the wait ends only when HTML has been rendered.
    ASSERT_TRUE(test::waitUntil([&] {
        const auto views = c.view->findChildren<TopicView *>();
        view = views.isEmpty() ? nullptr : views.first();
        return view && view->htmlView() && view->htmlView()->page() &&
               !view->htmlView()->page()->renderedHtml().isEmpty();
    }));
    const QString english = pageText(view);

    // The menu marks the languages reached through Spanish, and they can be chosen.
    view->toolbar()->item("Translate")->click();
    TranslationsMenu *menu = view->toolbar()->translationsMenu();
    ASSERT_TRUE(test::waitUntil([&] { return menu->labels().contains("French (through Spanish)"); }));
    for (const char *label : {"Portuguese (through Spanish)", "Italian (through Spanish)", "Occitan (through Spanish)",
                              "Asturian (through Spanish)", "Aragonese (through Spanish)"})
        EXPECT_TRUE(menu->labels().contains(label)) << label;
    EXPECT_TRUE(menu->labels().contains("Spanish")) << "a direct pair is not marked";
    // Relies on labels and list rows having the same order, so the position of a label is also the
    // row of its item.
    QListWidgetItem *french = menu->list()->item(static_cast<int>(menu->labels().indexOf("French (through Spanish)")));
    EXPECT_TRUE(french->flags() & Qt::ItemIsEnabled);
    EXPECT_TRUE(french->toolTip().contains("Spanish first")) << french->toolTip().toStdString();
    // An item scrolled out of sight has a rectangle outside the viewport, and the click would miss
    // it.
    menu->list()->scrollToItem(french);
    QTest::mouseClick(menu->list()->viewport(), Qt::LeftButton, {}, menu->list()->visualItemRect(french).center());
    // Must differ from the English text and not be empty, as the page may be blank for a moment
    // between the two languages.
    ASSERT_TRUE(test::waitUntil([&] { return pageText(view) != english && !pageText(view).isEmpty(); }, 20000));
    EXPECT_FALSE(pageText(view).startsWith("error:")) << pageText(view).toStdString();
    // Common French words are looked for, not whole sentences, so the check does not depend on the
    // exact wording of the translation.
    EXPECT_TRUE(pageText(view).contains(" une ") || pageText(view).contains(" le "))
        << pageText(view).left(300).toStdString();
    QLabel *line = view->htmlView()->translatedLine();
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisible());
    EXPECT_TRUE(line->text().startsWith("Machine translated from English")) << line->text().toStdString();
    test::settle();
    test::finishAnimations(&c.routeStack);
    EXPECT_TRUE(c.routeStack.grab().save(test::screenshotPath("topic_french.png")));

    view->toolbar()->item("Translate")->click();
    test::settle();
    QImage shot = c.routeStack.grab().toImage();
    // The menu is a window of its own and is not part of the workspace's grab, so its picture is
    // painted in at its place on the screen.
    QPainter painter(&shot);
    painter.drawImage(c.routeStack.mapFromGlobal(menu->pos()), menu->grab().toImage());
    // Painting has to end before the image is saved.
    painter.end();
    EXPECT_TRUE(shot.save(test::screenshotPath("topic_french_menu.png")));
    menu->hide();
}
