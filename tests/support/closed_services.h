// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/utils/env.h"
#include "providers/provider.h"

#include <QHostAddress>
#include <QTcpServer>

namespace qly::test {

// A loopback port that nothing listens on: taken from the system and given back at once, so that
// no program of this machine (the reader's own servers among them) answers what is sent there.
inline quint16 closedPort()
{
    static const quint16 port = [] {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            throw std::runtime_error("no free loopback port for the tests");
        const quint16 free = probe.serverPort();
        probe.close();
        return free;
    }();
    return port;
}

// The build's environment with the publisher and the translation service moved to a closed
// port: a test talks to a server only where it starts one itself and says so.
inline Override closedServices()
{
    const ApiConfig built = Environment::fromBuild().apiConfig();
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
    return environmentProvider.overrideWithValue(std::make_shared<Environment>(
        ApiConfig(base + QStringLiteral("/api/"), base + QStringLiteral("/language/translate/v2"),
                  built.translateApiKey(), built.publisherDomain())));
}

} // namespace qly::test
