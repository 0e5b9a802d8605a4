// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/utils/constants.h"
#include "app/utils/exception.h"
#include "app/utils/extensions.h"

#include <gtest/gtest.h>

using namespace qly;

TEST(Extensions, MaybeElementAtYieldsNothingOutsideTheList)
{
    const QList<int> list{10, 20, 30};
    EXPECT_EQ(maybeElementAt(list, -1), std::nullopt);
    EXPECT_EQ(maybeElementAt(list, 3), std::nullopt);
    EXPECT_EQ(maybeElementAt(list, 0), 10);
    EXPECT_EQ(maybeElementAt(list, 2), 30);
    EXPECT_EQ(maybeElementAt(QList<int>{}, 0), std::nullopt);
}

TEST(Extensions, IndexedMapPassesIndexAndElementInOrder)
{
    const QStringList letters{"a", "b"};
    const auto mapped = indexedMap(letters, [](qsizetype i, const QString &s) { return QString::number(i) + s; });
    EXPECT_EQ(mapped, (std::vector<QString>{"0a", "1b"}));
}

TEST(Extensions, ToHexIsLowerCaseRgbWithoutAlpha)
{
    EXPECT_EQ(toHex(QColor(Qt::white)), "#ffffff");
    EXPECT_EQ(toHex(QColor(0x42, 0x42, 0x42)), "#424242");
    EXPECT_EQ(toHex(QColor(0x0A, 0xBC, 0x01)), "#0abc01");
}

TEST(Extensions, CapitalizeFirstAndToDouble)
{
    EXPECT_EQ(capitalizeFirst("liver"), "Liver");
    EXPECT_EQ(capitalizeFirst("é"), "É");
    EXPECT_THROW(capitalizeFirst(""), std::logic_error);
    EXPECT_EQ(toDouble(""), std::nullopt);
    EXPECT_EQ(toDouble("2.5"), 2.5);
    EXPECT_THROW(toDouble("two"), FormatException);
}

TEST(Extensions, MaybeDecodeImageAcceptsOnlyValidBase64)
{
    EXPECT_EQ(maybeDecodeImage("aGVsbG8="), QByteArray("hello"));
    EXPECT_EQ(maybeDecodeImage("aGVs\nbG8="), QByteArray("hello"));
    EXPECT_EQ(maybeDecodeImage("not base64!"), std::nullopt);
    EXPECT_EQ(maybeDecodeImage(""), std::nullopt);
}

TEST(Colours, TintColorBlendsTheTintOverTheColour)
{
    EXPECT_EQ(tintColor(QColor(0, 0, 0), 0.5, QColor(200, 100, 50)), QColor(100, 50, 25));
    EXPECT_EQ(tintColor(QColor(10, 20, 30), 0.0, Qt::white), QColor(10, 20, 30));
    EXPECT_EQ(tintColor(QColor(10, 20, 30), 1.0, Qt::white), QColor(Qt::white));
    ColorScheme scheme;
    scheme.surface = QColor(255, 255, 255);
    scheme.primary = QColor(0, 0, 0);
    EXPECT_EQ(surfaceTintColor(scheme), QColor(128, 128, 128)) << "without a surface tint the primary is used";
    scheme.surfaceTint = QColor(255, 0, 0);
    EXPECT_EQ(surfaceTintColor(scheme), QColor(255, 128, 128));
}
