// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/shared/views/app_exception_indicator.h"
#include "app/shared/views/app_loading_indicator.h"
#include "app/shared/views/async_value_builder.h"
#include "app/utils/exception.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace qly;

namespace {
QWidget *listView(const QStringList &items)
{
    return new QLabel(items.join(','));
}
} // namespace

TEST(AsyncValueBuilder, DefaultViewsForLoadingEmptyAndError)
{
    AsyncValueBuilder<QStringList> builder(listView);
    EXPECT_NE(qobject_cast<AppLoadingIndicator *>(builder.content()), nullptr);

    builder.setValue(AsyncValue<QStringList>::data({}));
    auto *empty = qobject_cast<AppExceptionIndicator *>(builder.content());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->title(), "Nothing to show");
    EXPECT_EQ(empty->message(), "");

    builder.setValue(AsyncValue<QStringList>::error(std::make_exception_ptr(AppException("No such table"))));
    auto *error = qobject_cast<AppExceptionIndicator *>(builder.content());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->title(), "Something went wrong");
    EXPECT_EQ(error->message(), "No such table");

    builder.setValue(AsyncValue<QStringList>::data({"Apple", "Apricot"}));
    auto *data = qobject_cast<QLabel *>(builder.content());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), "Apple,Apricot");
}

TEST(AsyncValueBuilder, GivenBuildersAndEmptyTextWinAndNullFallsBackToTheDefault)
{
    AsyncValueBuilder<QStringList>::Options options;
    options.emptyText = "No bookmarks yet";
    options.error = [](std::exception_ptr) -> QWidget * { return nullptr; };
    AsyncValueBuilder<QStringList> builder(listView, options);
    builder.setValue(AsyncValue<QStringList>::data({}));
    EXPECT_EQ(qobject_cast<AppExceptionIndicator *>(builder.content())->title(), "No bookmarks yet");
    builder.setValue(AsyncValue<QStringList>::error(std::make_exception_ptr(std::runtime_error("x"))));
    EXPECT_EQ(qobject_cast<AppExceptionIndicator *>(builder.content())->title(), "Something went wrong");

    AsyncValueBuilder<QStringList>::Options custom;
    custom.empty = [] { return new QLabel("empty!"); };
    custom.loading = [] { return new QLabel("wait!"); };
    AsyncValueBuilder<QStringList> other(listView, custom);
    EXPECT_EQ(qobject_cast<QLabel *>(other.content())->text(), "wait!");
    other.setValue(AsyncValue<QStringList>::data({}));
    EXPECT_EQ(qobject_cast<QLabel *>(other.content())->text(), "empty!");
}

TEST(AsyncValueBuilder, AnEmptyTextIsDataNotAnEmptyList)
{
    AsyncValueBuilder<QString> builder([](const QString &s) { return new QLabel("[" + s + "]"); });
    builder.setValue(AsyncValue<QString>::data(QString()));
    ASSERT_NE(qobject_cast<QLabel *>(builder.content()), nullptr);
    EXPECT_EQ(qobject_cast<QLabel *>(builder.content())->text(), "[]");
}
