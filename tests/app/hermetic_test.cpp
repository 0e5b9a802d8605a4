// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/shared/services/api_client.h"
#include "app/utils/env.h"
#include "support/workspace_screen.h"

#include <QStandardPaths>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace qly;

namespace {

// Whether something accepts a connection at the URL's host and port.
bool answers(const QUrl &url)
{
    QTcpSocket socket;
    socket.connectToHost(url.host(), static_cast<quint16>(url.port()));
    return socket.waitForConnected(2000);
}

} // namespace

// The reader's own servers may run on this machine at the build's addresses: what a test's
// workspace sends must reach no program it did not start itself.
TEST(Hermetic, AWorkspaceOfTheTestsReachesNoServerOfTheMachine)
{
    const ApiConfig built = Environment::fromBuild().apiConfig();
    test::ShippedWorkspace c;
    const QUrl publisher = c.container.read(baseApiClientProvider)->baseUrl();
    const QUrl translation = c.container.read(translateApiClientProvider)->baseUrl();
    for (const QUrl &url : {publisher, translation}) {
        EXPECT_EQ(url.host(), "127.0.0.1") << url.toString().toStdString();
        EXPECT_FALSE(answers(url)) << url.toString().toStdString();
    }
    EXPECT_NE(publisher.port(), QUrl(built.baseUrl()).port());
    EXPECT_NE(translation.port(), QUrl(built.translateEndpoint()).port());
    EXPECT_EQ(c.container.read(configProvider)->publisherDomain(), built.publisherDomain()) << "the rest as built";

    // Standard folders are Qt's test folders, never the reader's.
    EXPECT_TRUE(QStandardPaths::isTestModeEnabled());
}
