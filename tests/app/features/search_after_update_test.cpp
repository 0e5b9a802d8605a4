// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/features/home/home_view.h"
#include "app/features/index/index_view.h"
#include "app/features/search/search_view.h"
#include "app/features/search_list/search_list.h"
#include "app/features/search_list/search_list_controller.h"
#include "app/features/updates/updates_controller.h"
#include "app/shared/services/api_client.h"
#include "app/shared/services/device_service.h"
#include "app/shared/views/textfield.h"
#include "support/scripted_server.h"
#include "support/workspace_screen.h"

#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

using namespace qly;

namespace {

QCoro::Task<Device> device()
{
    co_return Device{"machine-1", "test", OS::linux};
}

constexpr qint64 glycolysis = 30279;

// Types into the panel's field as the reader does: everything in it replaced by `text`.
void typeInto(SearchList *list, const QString &text)
{
    QWidget *editor = list->field()->editor();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, text);
}

bool listsResults(SearchList *list)
{
    return list && list->isVisible() && !list->isBusy() && list->model()->rowCount() > 0 && list->message().isEmpty();
}

} // namespace

// A content update makes the search and the index controllers afresh while their panels show:
// the panels, and the term the pages mark, follow the new ones.
TEST(SearchAfterUpdate, ThePanelsAndTheMarkedTermFollowTheControllersMadeAfresh)
{
    test::ScriptedServer server;
    const quint16 port = server.start();
    test::ShippedWorkspace c({1280, 800}, {baseApiClientProvider.overrideWithValue(std::make_shared<ApiClient>(
                                              QUrl(QString("http://127.0.0.1:%1/api/").arg(port)), device))});
    c.home->onDestinationSelected(1);
    test::finishAnimations(&c.routeStack);
    auto *search = c.view->findChild<SearchView *>();
    ASSERT_NE(search, nullptr);
    typeInto(search->list(), "liver");
    ASSERT_TRUE(test::waitUntil([&] { return listsResults(search->list()); }, 10000));
    const auto before = c.container.read(searchControllerProvider);

    server.bodies["/api/updates/download/"] = test::downloadReply(
        "k1", {QString("UPDATE xenon_data SET body = body || '<p>Edition k1.</p>' WHERE id = %1").arg(glycolysis)});
    test::await(c.container.read(updatesControllerProvider)->downloadUpdates());
    test::settle();
    ASSERT_NE(c.container.read(searchControllerProvider), before) << "the update made the controller afresh";

    // The panel goes on with the reader's query, through the new controller.
    ASSERT_TRUE(test::waitUntil([&] { return listsResults(search->list()); }, 10000))
        << search->list()->message().toStdString();
    EXPECT_EQ(search->list()->field()->text(), "liver");
    EXPECT_EQ(c.home->workspaceState().markedTerm, QString("liver"));

    // Typing reaches the new controller, and the pages mark what is typed.
    typeInto(search->list(), "ginger");
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return c.container.read(searchControllerProvider)->state().query() == QString("ginger") &&
                   listsResults(search->list());
        },
        10000));
    EXPECT_EQ(c.home->workspaceState().markedTerm, QString("ginger"));

    // A look-up from elsewhere shows in the panel too.
    c.home->search("turmeric");
    ASSERT_TRUE(test::waitUntil(
        [&] { return search->list()->field()->text() == "turmeric" && listsResults(search->list()); }, 10000));

    // The index, made afresh as well, answers what is typed in it.
    c.home->onDestinationSelected(2);
    test::finishAnimations(&c.routeStack);
    auto *index = c.view->findChild<IndexView *>();
    ASSERT_NE(index, nullptr);
    typeInto(index->list(), "Gin");
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return c.container.read(indexControllerProvider)->state().query() == QString("Gin") &&
                   listsResults(index->list());
        },
        10000));
}
