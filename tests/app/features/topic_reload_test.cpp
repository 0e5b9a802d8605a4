// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/features/html_view/desktop_html_view.h"
#include "app/features/topic/topic_controller.h"
#include "app/features/topic/topic_view.h"
#include "app/utils/event_bus.h"
#include "support/content_fixture.h"

#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qly;

namespace {

const QByteArray rows = R"sql(
INSERT INTO xenon_data (id, parent, title, body) VALUES
 (6, 0, 'Plant Foods', '<p>Plants</p>'),
 (100, 6, 'Kale', '<p>Kale is a leafy green.</p>');
)sql";

QString pageText(TopicView &view)
{
    if (!view.htmlView() || !view.htmlView()->page() || !view.htmlView()->page()->isVisible())
        return {};
    return view.htmlView()->page()->browser()->toPlainText();
}

QString notice(TopicView &view)
{
    for (QLabel *label : view.findChildren<QLabel *>())
        if (label->isVisible() && label->text() == "No data found")
            return label->text();
    return {};
}

} // namespace

// After a content update the topic is read again. A reading that fails shows "No data found"
// alone, without the toolbar of a page that is not there; the next reading that succeeds brings
// the page and its toolbar back.
TEST(TopicReload, AReadingThatFailsAfterALoadGivesWayToTheNextOneThatSucceeds)
{
    test::ContentFixture f(rows);
    TopicView view(f.container, 100);
    view.resize(800, 500);
    view.show();
    ASSERT_TRUE(test::waitUntil([&] { return pageText(view).contains("Kale is a leafy green."); }));
    ASSERT_NE(view.toolbar(), nullptr);
    EXPECT_TRUE(view.toolbar()->isVisible());

    // The table cannot be read: the update's reading fails.
    test::await(f.db->rawQuery("ALTER TABLE xenon_data RENAME TO xenon_data_away"));
    f.container.read(eventBusProvider)->emit(UpdateEvent());
    ASSERT_TRUE(test::waitUntil([&] { return !notice(view).isEmpty(); }));
    EXPECT_TRUE(view.controller().state().topic.hasError());
    EXPECT_TRUE(view.toolbar() == nullptr || !view.toolbar()->isVisible()) << "no toolbar over the notice";
    EXPECT_TRUE(pageText(view).isEmpty());

    // Readable again, with a new text: the next update's reading shows the page once more.
    test::await(f.db->rawQuery("ALTER TABLE xenon_data_away RENAME TO xenon_data"));
    test::await(f.db->rawQuery("UPDATE xenon_data SET body = '<p>Kale is a cabbage.</p>' WHERE id = 100"));
    f.container.read(eventBusProvider)->emit(UpdateEvent());
    ASSERT_TRUE(test::waitUntil([&] { return pageText(view).contains("Kale is a cabbage."); }));
    EXPECT_TRUE(notice(view).isEmpty());
    ASSERT_NE(view.toolbar(), nullptr);
    EXPECT_TRUE(view.toolbar()->isVisible());
    EXPECT_TRUE(view.toolbar()->item("Print") != nullptr);
}
