// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/shared/models/topic.h"
#include "app/shared/services/loopback_connections.h"

#include <QObject>
#include <QString>
#include <QTcpServer>

#include <exception>
#include <functional>
#include <stdexcept>

class QTcpSocket;

namespace qly {

// The print page of a topic: its name, the print style sheet, its stored body, the publisher's
// line and the disclaimer, and a script that prints and closes the window.
QString composePrintPage(const Topic &topic, const QString &css, const QString &publisherDomain, int year);

// The platform's refusal to serve the print page: its error and its own message.
class ListenFailure final : public std::runtime_error {
public:
    ListenFailure(QAbstractSocket::SocketError error, const QString &message)
        : std::runtime_error(message.toStdString()), m_error(error), m_message(message)
    {
    }
    QAbstractSocket::SocketError error() const { return m_error; }
    const QString &message() const { return m_message; }

private:
    QAbstractSocket::SocketError m_error;
    QString m_message;
};

// What the reader is told when the print page cannot be served: "No internet" when the network
// is the cause, the platform's own message for another refusal of the platform, and "Unknown
// error occured" for anything else.
QString printFailureMessage(const std::exception_ptr &failure);

// Serves one topic's print page to the reader's browser on 127.0.0.1, and nothing else: GET (or
// HEAD) of "/" under the address the reader's program opened (Host 127.0.0.1 or localhost with its
// port), without an Origin (a page of some web site asking) and without a body. Everything else is
// refused from the request's head alone, before any body is read: a request can make it buffer
// no more than `maxHeadBytes`. One request per connection, which closes `requestMs` after it
// opened however its bytes trickle in (and however slowly the answer is read). All print servers
// of the program together hold at most `maxConnections`; at the cap a new connection gets in and
// the one that has waited longest for its request is closed. The page is composed when it is
// asked for, so it prints the topic as stored then.
class PrintPageServer final : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype maxHeadBytes = 16 * 1024;
    static constexpr int defaultRequestMs = 5000;
    static constexpr int maxConnections = LoopbackConnections::defaultMaxConnections;

    explicit PrintPageServer(std::function<QString()> page, int requestMs = defaultRequestMs, QObject *parent = nullptr);
    // The connections all print servers hold now.
    static int heldConnections();
    // Binds 127.0.0.1 at `port`; yields the page's address, or fails with ListenFailure.
    QString start(quint16 port);
    // The bound port; 0 before a start.
    quint16 port() const { return m_server.serverPort(); }

private:
    void accept();
    void read(QTcpSocket *socket);
    void answer(QTcpSocket *socket, int status, const QByteArray &reason, const QByteArray &body = {},
                const QByteArray &extraHeaders = {}, bool headOnly = false);

    QTcpServer m_server;
    std::function<QString()> m_page;
    int m_requestMs;
};

} // namespace qly
