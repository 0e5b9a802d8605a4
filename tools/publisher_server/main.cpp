// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

// The publisher's API server for a machine without the real one: serves an update set from disk
// on 127.0.0.1 and keeps the feedback it receives.
//
//   publisher_server --port <port> --updates <update set file> --feedback <file>

#include "publisher.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"port", "The loopback port to listen on.", "port", "8765"});
    parser.addOption({"updates", "The update set (JSON).", "file"});
    parser.addOption({"feedback", "Where received feedback is appended.", "file", "feedback.jsonl"});
    parser.process(app);
    try {
        qly::publisher::PublisherServer server(qly::publisher::readUpdateSet(parser.value("updates")),
                                               parser.value("feedback"));
        const quint16 port = server.start(static_cast<quint16>(parser.value("port").toUInt()));
        if (port == 0) {
            std::fprintf(stderr, "publisher_server: port %s is not free\n", qPrintable(parser.value("port")));
            return 1;
        }
        std::printf("publisher_server: listening on 127.0.0.1:%u\n", port);
        std::fflush(stdout);
        return app.exec();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "publisher_server: %s\n", e.what());
        return 1;
    }
}
