// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/utils/theme.h"

#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Widgets are driven offscreen unless the caller chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Whatever asks for a standard folder gets one of Qt's test folders, never the reader's own.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    // The reader's typefaces and theme, so that what tests measure and picture is what readers see.
    qly::AppTheme::loadTypefaces(QStringLiteral(QLY_TEST_ASSET_DIR));
    qly::AppTheme::applyTo(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
