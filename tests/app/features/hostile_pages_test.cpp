// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

// Hostile page bodies of every shape, shown through the real page view: the window keeps
// answering while a page prepares, and every page shows its text or says why it cannot. How long
// the window waits at most is measured in bench/page_pipeline_bench.cpp; these run alone (see
// tests/CMakeLists.txt) so that the window's thread is not starved by other tests.

#include "app/features/home/home_controller.h"
#include "app/features/html_view/desktop_html_view.h"
#include "app/features/html_view/html_view_controller.h"
#include "app/shared/views/route_stack.h"
#include "shapes.h"
#include "support/content_fixture.h"
#include "support/test_support.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qly;

TEST(HostilePages, EveryShapeOpensInThePageViewWhileTheWindowKeepsResponding)
{
    test::ContentFixture f("INSERT INTO xenon_data (id, parent, title, body) VALUES (1, 0, 'Page', '<p>x</p>');");
    int seenPreparingLong = 0;
    for (const shapes::Shape &shape : shapes::all()) {
        f.home->search(shape.term ? QString::fromLatin1(shape.term) : QString());
        for (const qsizetype size : {100'000, 1'000'000, 5'000'000}) {
            const QString body = shape.make(size);
            const std::string name = std::string(shape.name) + " at " + std::to_string(size / 1000) + " KB";
            RouteStack routeStack;
            routeStack.resize(900, 700);
            auto *view = new DesktopHtmlView(f.container, PageKey{PageKind::topic, 1}, QStringLiteral("<p>x</p>"));
            routeStack.setHome(view);
            routeStack.show();
            ASSERT_TRUE(test::waitUntil([&] { return !view->renderedHtml().isEmpty() && !view->preparing(); })) << name;
            // A timer on the window's thread ticks while the page prepares: the preparation runs
            // on a worker, the window's events go on (QTextDocument's own layout afterwards is not
            // counted). A preparation that lasts many ticks' time and lets none of them through
            // held the window's thread.
            QElapsedTimer clock;
            clock.start();
            int ticksWhilePreparing = 0;
            bool preparingBefore = false;
            QTimer tick;
            tick.setInterval(5);
            QObject::connect(&tick, &QTimer::timeout, [&] {
                if (preparingBefore && view->preparing())
                    ++ticksWhilePreparing;
                preparingBefore = view->preparing();
            });
            tick.start();
            const QString before = view->renderedHtml();
            view->setText(body);
            // From when the preparation is first seen under way until it is first seen done.
            qint64 startedAt = -1, preparedFor = -1;
            ASSERT_TRUE(test::waitUntil(
                [&] {
                    if (startedAt < 0 && view->preparing())
                        startedAt = clock.elapsed();
                    if (startedAt >= 0 && preparedFor < 0 && !view->preparing())
                        preparedFor = clock.elapsed() - startedAt;
                    return view->renderedHtml() != before && !view->preparing();
                },
                120000))
                << name;
            tick.stop();
            if (preparedFor >= 200) {
                ++seenPreparingLong;
                EXPECT_GT(ticksWhilePreparing, 0) << name << ": " << preparedFor << " ms of preparing held the window";
            }
            const bool tooLarge = body.size() > DesktopHtmlViewController::maximumPageText;
            EXPECT_EQ(view->controller().tooLarge(), tooLarge) << name;
            if (tooLarge) {
                EXPECT_TRUE(view->browser()->toPlainText().contains("This page is too large to show")) << name;
            } else { // the body itself (some shapes hold markup and no text)
                EXPECT_TRUE(view->renderedHtml().contains("<body>") &&
                            !view->browser()->toPlainText().contains("too large"))
                    << name;
            }
            if (shape.term && !tooLarge) {
                EXPECT_EQ(view->notice()->isVisible(),
                          view->controller().searchMarks() >= DesktopHtmlViewController::maximumSearchMarks)
                    << name;
            }
        }
    }
    // The largest pages take long enough to prepare that the window's ticks are seen meanwhile
    // (a page prepared on the window's thread is never seen under way).
    EXPECT_GT(seenPreparingLong, 0);
}

TEST(HostilePages, APageWithMoreMatchesThanItMarksSaysSo)
{
    test::ContentFixture f("INSERT INTO xenon_data (id, parent, title, body) VALUES (1, 0, 'Page', '<p>x</p>');");
    f.home->search("le");
    RouteStack routeStack;
    routeStack.resize(900, 700);
    auto *view = new DesktopHtmlView(f.container, PageKey{PageKind::topic, 1},
                                     shapes::repeated("<p>le le le lemon</p>", 21 * 5000));
    routeStack.setHome(view);
    routeStack.show();
    ASSERT_TRUE(test::waitUntil([&] { return !view->renderedHtml().isEmpty() && !view->preparing(); }, 60000));
    EXPECT_EQ(view->controller().searchMarks(), DesktopHtmlViewController::maximumSearchMarks);
    EXPECT_EQ(view->renderedHtml().count("search-match"), DesktopHtmlViewController::maximumSearchMarks);
    EXPECT_TRUE(view->notice()->isVisible());
    EXPECT_EQ(view->notice()->text(),
              QString("The first 10,000 matches of \u201cle\u201d are marked; the page has more."));
    routeStack.grab().save(test::screenshotPath("page_search_marks_capped.png"));
    // A term found less often marks every match, and the notice goes.
    f.home->search("lemon");
    ASSERT_TRUE(test::waitUntil(
        [&] { return view->markedTerm() == QString("lemon") && !view->preparing() && !view->notice()->isVisible(); },
        60000));
    EXPECT_EQ(view->controller().searchMarks(), 5000);
}
