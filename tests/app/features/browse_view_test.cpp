// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/features/browse/browse_view.h"
#include "app/features/home/home_controller.h"
#include "app/features/home/home_view.h"
#include "app/shared/views/route_stack.h"
#include "support/workspace_screen.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace qly;

namespace {

using Content = test::ShippedContent;

// An index without this role also gives 0, since an invalid QVariant converts to 0. Waiting for 1
// or 2 therefore cannot succeed before the model has answered.
int hasChildren(const QModelIndex &index)
{
    return index.data(BrowseModel::HasChildrenRole).toInt(); // 0 unknown, 1 yes, 2 no
}
// The model shows a load in progress as an ordinary child row, so a row count of 1 does not tell a
// real child from the placeholder. Callers ask this first.
bool isBusyRow(const QModelIndex &index)
{
    return index.data(BrowseModel::KindRole).toInt() == static_cast<int>(BrowseModel::Kind::loading);
}
// Reads one level only, in row order. The default invalid index stands for the invisible root,
// which gives the top-level topics.
QStringList names(const QAbstractItemModel *model, const QModelIndex &parent = {})
{
    QStringList result;
    for (int row = 0; row < model->rowCount(parent); ++row)
        result << model->index(row, 0, parent).data().toString();
    return result;
}

} // namespace

// Goes through the tree's states in order: roots known at once, chevrons once the database has
// answered, then children read on expanding and dropped on collapsing.
TEST(BrowseTree, RootsAnswerWhetherTheyHaveChildrenAndExpandLazily)
{
    Content c;
    BrowseView view(c.container);
    view.resize(320, 600);
    view.show();
    BrowseModel *model = view.model();
    EXPECT_EQ(names(model), (QStringList{"Nutrients & other Substances", "Plant Foods",
                                         "The Human Body and its Ailments", "Toxins", "Biochemical Pathways"}));
    // The five answers may come one by one, so the whole set is checked again on each turn until
    // all say yes.
    ASSERT_TRUE(test::waitUntil([&] {
        for (int row = 0; row < 5; ++row)
            if (hasChildren(model->index(row, 0)) != 1)
                return false;
        return true;
    })) << "every root has a chevron once the database has answered";
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(model->rowCount(model->index(row, 0)), 0) << "children of collapsed roots are never read";

    // The pathways root lists its fixed topics at once: nothing is read from the database.
    // (It is listed while the database's one worker is still busy with a long query.)
    bool databaseBusy = true;
    // Parameters, not captures, carry the database and the flag, because the coroutine outlives
    // the lambda object it was started from.
    auto slow = [](std::shared_ptr<LocalDbSqliteImpl> db, bool *busy) -> QCoro::Task<> {
        co_await db->rawQuery(
            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000000) SELECT count(*) FROM c");
        *busy = false;
    }(c.db, &databaseBusy);
    const QModelIndex pathways = model->index(4, 0);
    // Toggling goes by topic id, not by row: 6309 is the root found at row 4, and 6 below is the
    // one at row 1.
    model->toggle(6309);
    ASSERT_TRUE(test::waitUntil([&] { return model->rowCount(pathways) > 10; }));
    // The long query is still running, so the rows just counted cannot have waited for the
    // database's worker.
    EXPECT_TRUE(databaseBusy);
    EXPECT_FALSE(isBusyRow(model->index(0, 0, pathways)));
    EXPECT_EQ(model->index(0, 0, pathways).data().toString(), "Acetylcholine Biochemical Pathway");
    EXPECT_TRUE(view.tree()->isExpanded(pathways));
    ASSERT_TRUE(test::waitUntil([&] { return hasChildren(model->index(0, 0, pathways)) == 2; }))
        << "a leaf shows no chevron";
    // The coroutine writes to databaseBusy through a pointer, so it is awaited while that variable
    // still exists.
    test::await(std::move(slow));

    // An ordinary root: one busy row, then its children; again after a collapse.
    const QModelIndex plants = model->index(1, 0);
    // The second round matters: it shows the busy row again, so a collapse really drops the
    // children and the next opening reads them anew.
    for (int round = 0; round < 2; ++round) {
        model->toggle(6);
        // Checked right after the toggle with no event processing between, because the placeholder
        // has to be there before the answer can arrive.
        ASSERT_EQ(model->rowCount(plants), 1) << round;
        EXPECT_TRUE(isBusyRow(model->index(0, 0, plants))) << round;
        ASSERT_TRUE(test::waitUntil([&] { return !isBusyRow(model->index(0, 0, plants)); })) << round;
        EXPECT_GT(model->rowCount(plants), 1) << round;
        EXPECT_EQ(model->index(0, 0, plants).data(BrowseModel::ExpandedRole).toBool(), false);
        model->toggle(6);
        EXPECT_EQ(model->rowCount(plants), 0) << round;
        EXPECT_FALSE(view.tree()->isExpanded(plants));
        // Lets the work left by the collapse run before the next round opens the same root.
        test::settle(); // the collapsed children are let go
    }
}

// Uses real mouse clicks in the full workspace to tell three gestures apart: chevron, single tap
// and double tap.
TEST(BrowseTree, ChevronsToggleTapsOpenAndTheTreeStartsCollapsedWhenTheEntryIsShownAgain)
{
    test::ShippedWorkspace c;
    RouteStack &routeStack = c.routeStack;
    HomeView *home = c.view;
    // Looks the panel up afresh each time, since choosing another entry may replace it. The tree
    // and model pointers taken below are used only before that switch.
    auto browse = [&] { return home->sideBar()->findChild<BrowseView *>(); };
    ASSERT_NE(browse(), nullptr) << "the panel of the first entry";
    QTreeView *tree = browse()->tree();
    BrowseModel *model = browse()->model();
    const QModelIndex plants = model->index(1, 0);
    ASSERT_TRUE(test::waitUntil([&] { return hasChildren(plants) == 1; }));

    // A click on the chevron expands; two levels open.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, browse()->leadingRect(plants).center());
    ASSERT_TRUE(test::waitUntil([&] { return model->rowCount(plants) > 1; }));
    QModelIndex withChildren;
    ASSERT_TRUE(test::waitUntil([&] {
        // Picks the first child known to have children. The answers arrive after the rows
        // themselves, so the search is repeated, and the isValid test stops it at the first hit.
        for (int row = 0; row < model->rowCount(plants) && !withChildren.isValid(); ++row)
            if (hasChildren(model->index(row, 0, plants)) == 1)
                withChildren = model->index(row, 0, plants);
        return withChildren.isValid();
    }));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, browse()->leadingRect(withChildren).center());
    ASSERT_TRUE(test::waitUntil(
        [&] { return model->rowCount(withChildren) > 0 && !isBusyRow(model->index(0, 0, withChildren)); }));
    EXPECT_EQ(browse()->leadingRect(withChildren).left() - browse()->leadingRect(plants).left(), 20)
        << "indented by 20";
    // Two chevrons have been clicked by now, so a click that also counted as a tap on the title
    // would have left a tab here.
    EXPECT_TRUE(c.home->state().openedTabs.isEmpty()) << "a chevron opens nothing";
    test::settle(10);
    EXPECT_TRUE(routeStack.grab().save(test::screenshotPath("browse_tree.png")));

    // A tap on a title opens it in the main tab, a double tap on a new tab.
    const QModelIndex child = model->index(0, 0, withChildren);
    const qint64 childId = child.data(BrowseModel::TopicIdRole).toLongLong();
    const QPoint title = tree->visualRect(child).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, title);
    ASSERT_TRUE(test::waitUntil([&] { return !c.home->state().openedTabs.isEmpty(); }));
    EXPECT_EQ(c.home->state().openedTabs, QList<OpenedTab>{OpenedTab({childId}, 0)});
    const QModelIndex plantsTitle = model->index(1, 0);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(plantsTitle).center());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(plantsTitle).center());
    ASSERT_TRUE(test::waitUntil([&] { return c.home->state().openedTabs.size() == 2; }));
    // Leaves time for a late single tap to act; without it, the check below could pass before a
    // wrong one shows.
    test::settle(20);
    // The main tab still holds the child topic. Had the first click of the pair counted as a
    // single tap, topic 6 would stand there too.
    EXPECT_EQ(c.home->state().openedTabs, (QList<OpenedTab>{OpenedTab({childId}, 0), OpenedTab({6}, 0)}))
        << "the double tap opened a new tab and no single tap";

    // Another entry and back: the tree starts collapsed.
    c.home->onDestinationSelected(1);
    c.home->onDestinationSelected(0);
    test::finishAnimations(&routeStack);
    ASSERT_NE(browse(), nullptr);
    EXPECT_FALSE(browse()->model()->isExpanded(6));
    EXPECT_EQ(browse()->model()->rowCount(browse()->model()->index(1, 0)), 0);
}

namespace {
// The extent of what is drawn in `area` of the picture: the pixels unlike its corner's.
QRect ink(const QImage &picture, QRect area)
{
    // The corner pixel is taken as the background, so the area must begin outside the drawn sign.
    const QColor ground = picture.pixelColor(area.topLeft());
    // Starts as a null rectangle, and uniting that with a pixel gives just the pixel. The box
    // grows from nothing and stays empty if no pixel stands out.
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // Lightness runs from 0 to 255. A difference above 60 keeps the strokes and passes
            // over faint smoothed edges: on a ground of 250, a pixel of 200 is ignored and one of
            // 100 counts.
            if (std::abs(c.lightness() - ground.lightness()) > 60)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}
} // namespace

// A collapsed topic's chevron points right (taller than wide), an open one's down (wider than tall).
TEST(BrowseTree, AChevronPointsRightWhileCollapsedAndDownWhenOpen)
{
    test::ShippedWorkspace c({1280, 800});
    auto *browse = c.view->findChild<BrowseView *>();
    ASSERT_NE(browse, nullptr);
    BrowseModel *model = browse->model();
    const QModelIndex plants = model->index(1, 0);
    ASSERT_TRUE(test::waitUntil([&] { return hasChildren(plants) == 1; }));
    test::settle(5);
    const QImage collapsed = browse->tree()->viewport()->grab().toImage();
    // A grabbed picture counts device pixels while the tree's rectangles use logical ones. At a
    // ratio of 2, an area at x 10 with width 20 is read at x 20 with width 40.
    const qreal ratio = collapsed.devicePixelRatio();
    auto area = [&](const QModelIndex &index) {
        const QRect r = browse->leadingRect(index);
        return QRect(QPoint(int(r.left() * ratio), int(r.top() * ratio)),
                     QSize(int(r.width() * ratio), int(r.height() * ratio)));
    };
    const QRect closedInk = ink(collapsed, area(plants));
    // An empty box would make the comparison of height and width meaningless, so the test stops
    // here if nothing was drawn.
    ASSERT_FALSE(closedInk.isEmpty());
    EXPECT_GT(closedInk.height(), closedInk.width()) << "\u203A while collapsed";

    QTest::mouseClick(browse->tree()->viewport(), Qt::LeftButton, {}, browse->leadingRect(plants).center());
    // The model's rows may change before the tree has opened, so it is the tree that is asked
    // before the second picture is taken.
    ASSERT_TRUE(test::waitUntil([&] { return browse->tree()->isExpanded(plants); }));
    test::settle(5);
    const QRect openInk = ink(browse->tree()->viewport()->grab().toImage(), area(plants));
    ASSERT_FALSE(openInk.isEmpty());
    EXPECT_GT(openInk.width(), openInk.height()) << "v once open";
}
