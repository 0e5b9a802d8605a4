// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

// The translation API on loopback for a machine without the cloud service: translates English
// topics with the Apertium language pairs installed on the machine.
//
//   translation_server --port <port>

#include "translator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"port", "The loopback port to listen on.", "port", "47814"});
    parser.process(app);
    qly::translation::TranslationServer server;
    const quint16 port = server.start(static_cast<quint16>(parser.value("port").toUInt()));
    if (port == 0) {
        std::fprintf(stderr, "translation_server: port %s is not free\n", qPrintable(parser.value("port")));
        return 1;
    }
    std::printf("translation_server: listening on 127.0.0.1:%u, translating into %s\n", port,
                qPrintable(server.available().join(", ")));
    std::fflush(stdout);
    // Each language pair's engine starts once; the direct pairs start now rather than on a reader's
    // first request. A chain through Spanish starts its two engines when it is first asked for: the
    // languages few readers choose hold no processes and descriptors until then.
    QTimer::singleShot(0, &app, [&server] {
        for (const QString &code : server.available())
            if (const auto route = server.routeTo(code); route && route->through.isEmpty())
                server.answer("POST", QStringLiteral(R"({"q": "<p>Ready.</p>", "target": "%1"})").arg(code).toUtf8());
    });
    return app.exec();
}
