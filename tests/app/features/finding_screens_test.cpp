#include "app/features/home/home_controller.h"
#include "app/features/home/home_view.h"
#include "app/features/html_view/desktop_html_view.h"
#include "app/features/html_view/html_view_controller.h"
#include "app/features/index/index_view.h"
#include "app/features/search/search_view.h"
#include "app/features/search_list/search_list.h"
#include "app/features/search_list/search_list_controller.h"
#include "app/features/topic/topic_controller.h"
#include "app/features/topic/topic_view.h"
#include "app/shared/views/navigator.h"
#include "app/shared/views/textfield.h"
#include "support/workspace_screen.h"

#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace qly;

TEST(FindingScreens, SearchingLiverListsItsTopicsAndTheOpenedTopicMarksTheTerm)
{
    test::ShippedWorkspace c;
    Navigator &navigator = c.navigator;
    HomeView *home = c.view;

    c.home->search("liver");
    test::finishAnimations(&navigator);
    auto *search = home->sideBar()->findChild<SearchView *>();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->list()->field()->text(), "liver");
    ASSERT_TRUE(test::waitUntil([&] { return search->list()->model()->rowCount() > 0; }, 5000));
    const QModelIndex first = search->list()->model()->index(0, 0);
    const qint64 topic = first.data(SearchResultsModel::TopicIdRole).toLongLong();
    QListView *list = search->list()->list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(first).center());
    ASSERT_TRUE(test::waitUntil([&] { return c.home->state().topicOpened(topic); }));
    auto page = [&]() -> DesktopHtmlView * {
        auto *tabPage = qobject_cast<TopicTabPage *>(home->body()->pages()->currentWidget());
        TopicView *view = tabPage ? tabPage->currentTopicView() : nullptr;
        return view && view->htmlView() ? view->htmlView()->page() : nullptr;
    };
    ASSERT_TRUE(test::waitUntil([&] { return page() && !page()->renderedHtml().isEmpty(); }));
    EXPECT_TRUE(c.container.read(desktopHtmlViewControllerProvider(PageKey{PageKind::topic, topic}))
                    ->state()
                    .contains("class=\"highlight\""))
        << "the term is marked while Search is shown";
    EXPECT_TRUE(list->model()->index(0, 0).data(SearchResultsModel::SelectedRole).toBool());
    test::finishAnimations(&navigator);
    test::settle(10);
    EXPECT_TRUE(navigator.grab().save(test::screenshotPath("search_liver.png")));

    // The shown page follows the search panel: another term is marked, where the reader is.
    DesktopHtmlView *shown = page();
    shown->resize(shown->width(), 120);
    QScrollBar *bar = shown->browser()->verticalScrollBar();
    ASSERT_TRUE(test::waitUntil([&] { return bar->maximum() > 40; }));
    bar->setValue(40);
    search->list()->field()->setText("placenta");
    ASSERT_TRUE(test::waitUntil([&] { return shown->markedTerm() == "placenta"; }));
    ASSERT_TRUE(test::waitUntil([&] {
        return c.container.read(desktopHtmlViewControllerProvider(PageKey{PageKind::topic, topic}))->state().contains(
            "class=\"highlight\">placenta");
    }));
    test::settle(5);
    EXPECT_EQ(bar->value(), 40) << "marked again without moving the page";
    c.home->onDestinationSelected(0);
    ASSERT_TRUE(test::waitUntil([&] { return !shown->markedTerm(); })) << "no marks while another panel is shown";
}

TEST(FindingScreens, TheIndexShowsItsSectionsAndOneLetterInFull)
{
    test::ShippedWorkspace c;
    Navigator &navigator = c.navigator;
    HomeView *home = c.view;
    c.home->onDestinationSelected(2);
    test::finishAnimations(&navigator);
    auto *index = home->sideBar()->findChild<IndexView *>();
    ASSERT_NE(index, nullptr);
    SearchList *list = index->list();
    ASSERT_TRUE(test::waitUntil([&] { return list->model()->rowCount() > 0; }, 5000));
    EXPECT_EQ(list->model()->index(0, 0).data(SearchResultsModel::KindRole).toInt(),
              int(SearchResultsModel::RowKind::heading));
    test::settle(10);
    EXPECT_TRUE(navigator.grab().save(test::screenshotPath("index_sections.png")));

    const auto &groups = c.container.read(indexControllerProvider)->state().topics();
    ASSERT_GT(groups.size(), 20);
    c.container.read(indexControllerProvider)->selectGroupForViewAll(groups.at(2));
    EXPECT_TRUE(list->letterBar()->isVisible());
    EXPECT_EQ(list->model()->rowCount(), groups.at(2).topics.size());
    test::settle(10);
    EXPECT_TRUE(navigator.grab().save(test::screenshotPath("index_letter.png")));

    // Choosing a side-menu entry brings the index back to its sections.
    c.home->onDestinationSelected(2);
    ASSERT_TRUE(test::waitUntil([&] { return !c.container.read(indexControllerProvider)->state().selectedForViewAll(); }));
}
