// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/utils/env.h"
#include "app/utils/platform.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace qly;

TEST(Environment, ComesFromTheBuildSettingsAndFeedsConfigProvider)
{
    ProviderContainer container;
    const auto config = container.read(configProvider);
    EXPECT_EQ(config->baseUrl(), Environment::fromBuild().apiConfig().baseUrl());
    EXPECT_TRUE(config->baseUrl().startsWith("http"));
    EXPECT_TRUE(config->baseUrl().endsWith("/api/"));

    ProviderContainer overridden({environmentProvider.overrideWithValue(std::make_shared<Environment>(
        ApiConfig("http://127.0.0.1:9/api/", "http://127.0.0.1:9/translate", "secret-key", "example.org")))});
    EXPECT_EQ(overridden.read(configProvider)->baseUrl(), "http://127.0.0.1:9/api/");
    EXPECT_FALSE(overridden.read(configProvider)->toString().contains("secret-key"));
}

TEST(PlatformUtils, DesktopRunsTheDesktopActionAndPicksTheDatabaseBackend)
{
    const std::pair<std::optional<OS>, DatabaseBackend> cases[] = {
        {OS::macos, DatabaseBackend::hostPlugin},
        {OS::windows, DatabaseBackend::inProcess},
        {OS::linux, DatabaseBackend::inProcess},
        {std::nullopt, DatabaseBackend::inProcess},
    };
    for (const auto &[os, backend] : cases) {
        DesktopPlatformUtils utils(os);
        test::await(utils.init());
        EXPECT_EQ(utils.databaseBackend(), backend);
        bool mobileCalled = false;
        const QString chosen = utils.doIfPlatform<QString>([](PlatformUtils &) { return QStringLiteral("desktop"); },
                                                           [&](PlatformUtils &) {
                                                               mobileCalled = true;
                                                               return QStringLiteral("mobile");
                                                           });
        EXPECT_EQ(chosen, "desktop");
        EXPECT_FALSE(mobileCalled);
    }
    EXPECT_EQ(currentOS(), OS::linux);
    EXPECT_EQ(osName(OS::macos), "macos");
}
