// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/shared/views/layout_views.h"
#include "app/shared/views/route_stack.h"
#include "app/shared/views/textfield.h"
#include "app/shared/views/adaptive_dialog.h"
#include "app/utils/constants.h"
#include "support/test_support.h"

#include <QLabel>
#include <QLineEdit>

#include <QTest>

#include <gtest/gtest.h>

using namespace qly;

TEST(StringInput, CopyWithAndTheRequiredRule)
{
    const StringInput fresh(QString(), true);
    EXPECT_TRUE(fresh.pure());
    EXPECT_EQ(fresh.error(), InputError{"This field is required"});
    const StringInput same = fresh.copyWith(QString());
    EXPECT_TRUE(same.pure()) << "an equal value yields the same input";
    const StringInput typed = fresh.copyWith("Ada");
    EXPECT_FALSE(typed.pure());
    EXPECT_TRUE(typed.required());
    EXPECT_EQ(typed.error(), std::nullopt);
    EXPECT_EQ(typed.copyWith("").error(), InputError{"This field is required"});
    EXPECT_EQ(StringInput(QString(), false).error(), std::nullopt) << "optional inputs never fail";
}

TEST(AppTextFieldInput, RequiredMessageNamesTheLabelUnlessValidationIsIgnored)
{
    AppTextFieldInput::InputOptions options;
    options.labelText = "Name";
    AppTextFieldInput field(StringInput(QString(), true), options);
    EXPECT_EQ(field.errorText(), "") << "untouched: no error yet";
    EXPECT_FALSE(field.validate()) << "submitted: the form says why";
    EXPECT_EQ(field.errorText(), "Name is required");

    options.ignoreValidation = true;
    AppTextFieldInput quiet(StringInput(QString(), true), options);
    quiet.validate();
    EXPECT_EQ(quiet.errorText(), "");

    // As the reader types, the field validates the input it holds.
    options.ignoreValidation = false;
    QStringList changes;
    options.onChanged = [&](const QString &text) { changes << text; };
    AppTextFieldInput typed(StringInput(QString(), true), options);
    typed.show();
    QWidget *editor = typed.editor();
    editor->setFocus();
    QTest::keyClicks(editor, "Ad");
    EXPECT_EQ(typed.errorText(), "");
    EXPECT_EQ(typed.input().value(), std::optional<QString>("Ad"));
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Backspace);
    EXPECT_EQ(typed.errorText(), "Name is required") << "emptied by the reader";
    EXPECT_EQ(changes, (QStringList{"A", "Ad", "A", ""}));

    // The field follows the input's value after the current event (a reset form, say).
    field.setInput(StringInput(QString("Ada"), true, false));
    test::settle();
    EXPECT_EQ(field.text(), "Ada");
    EXPECT_EQ(field.errorText(), "");
}

TEST(AppTextField, TheClearButtonShowsFromTheFirstCharacterUntilTheTextIsEmptied)
{
    int clears = 0;
    QStringList changes;
    AppTextField::Options options;
    options.labelText = "Search";
    options.showClear = true;
    options.onClear = [&] { ++clears; };
    options.onChanged = [&](const QString &t) { changes << t; };
    AppTextField field(options);
    field.show();
    EXPECT_FALSE(field.clearButtonVisible());
    QTest::keyClick(field.editor(), Qt::Key_L);
    EXPECT_TRUE(field.clearButtonVisible());
    QTest::keyClick(field.editor(), Qt::Key_Backspace);
    EXPECT_FALSE(field.clearButtonVisible()) << "emptied by typing";
    field.setText("liver");
    EXPECT_TRUE(field.clearButtonVisible());
    field.clear();
    EXPECT_FALSE(field.clearButtonVisible());
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(changes, (QStringList{"l", "", "liver", ""}));
}

TEST(AdaptiveDialog, NarrowWindowsGetTheWholeWindowWithASlideWideOnesABoxWithAFade)
{
    struct Case {
        int width;
        bool fills;
        Route::DialogOptions::Transition transition;
    };
    const Case cases[] = {{500, true, Route::DialogOptions::Transition::slide},
                          {501, false, Route::DialogOptions::Transition::fade},
                          {1200, false, Route::DialogOptions::Transition::fade}};
    for (const Case &c : cases) {
        QWidget window;
        window.resize(c.width, 700);
        auto *routeStack = new RouteStack(&window);
        routeStack->resize(window.size());
        auto *home = new QLabel("home");
        routeStack->setHome(home);
        window.show();
        QLabel *manual = nullptr;
        auto task = AdaptiveDialog::of(home).push([&] { return manual = new QLabel("User manual"); });
        test::finishAnimations(&window);
        ASSERT_NE(manual, nullptr);
        EXPECT_EQ(routeStack->top()->options().transition, c.transition) << c.width;
        const QWidget *frame = manual->parentWidget();
        if (c.fills)
            EXPECT_EQ(frame->size(), routeStack->size()) << c.width;
        else
            EXPECT_EQ(frame->size(), QSize(800, std::min(600, 700))) << c.width;
        // A tap on the barrier closes it.
        if (!c.fills) {
            QTest::mouseClick(routeStack->top()->host(), Qt::LeftButton, {}, QPoint(2, 2));
            EXPECT_EQ(routeStack->depth(), 1);
        }
    }
}

TEST(LayoutViews, RowColumnFollowsTheWindowAndSmallPiecesKeepTheirShape)
{
    QWidget window;
    auto *rowColumn = new AdaptiveRowColumn({new QLabel("a"), new QLabel("b")}, Qt::AlignLeft, Qt::AlignLeft, &window);
    window.resize(1000, 400);
    window.show();
    rowColumn->resize(1000, 400);
    test::settle();
    EXPECT_TRUE(rowColumn->isRow());
    window.resize(899, 400);
    rowColumn->resize(899, 400);
    test::settle();
    EXPECT_FALSE(rowColumn->isRow());

    EXPECT_EQ(Gap(12).size(), QSize(12, 12));
    DialogWrapper wrapper(new QLabel("reference"));
    EXPECT_EQ(wrapper.findChild<QLabel *>()->maximumWidth(), 800);
    const ColorScheme &s = AppTheme::lightScheme();
    EXPECT_EQ(CardWithoutElevation::colour(), tintColor(s.surface, 0.1, s.primary));
}

TEST(RunAnimation, StartsWithoutAnimatingAndPlaysEachChangeOver300ms)
{
    QList<qreal> values;
    RunAnimation animation([&](qreal v) { values << v; }, true);
    EXPECT_EQ(values, QList<qreal>{1.0}) << "no animation on the first show";
    animation.setRun(false);
    ASSERT_TRUE(test::waitUntil([&] { return animation.value() == 0.0; }, 2000));
    EXPECT_GT(values.size(), 2);
    EXPECT_DOUBLE_EQ(FadeSlideTransition::opacityAt(0.7), 1.0);
    EXPECT_DOUBLE_EQ(FadeSlideTransition::slideAt(0.8), 1.0);
    EXPECT_LT(FadeSlideTransition::slideAt(0.4), 1.0);
}

TEST(SharedAxisSwitcher, CrossesOverAndDropsTheOldChild)
{
    SharedAxisSwitcher switcher;
    switcher.resize(300, 200);
    switcher.show();
    QPointer<QLabel> first = new QLabel("first");
    switcher.setChild(first);
    auto *second = new QLabel("second");
    switcher.setChild(second);
    EXPECT_TRUE(switcher.isAnimating());
    ASSERT_TRUE(test::waitUntil([&] { return !switcher.isAnimating() && first.isNull(); }, 2000));
    EXPECT_EQ(switcher.child(), second);
    EXPECT_EQ(second->pos(), QPoint(0, 0));
}
