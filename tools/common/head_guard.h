// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

// A TCP server for the local API servers that looks at each connection's request head before the
// HTTP server reads anything of it. Qt's HTTP server reads a whole request body before any
// handler runs; this guard refuses, from the head alone, what no client of ours sends: a page of
// some web site asking (an Origin header, or a Host other than the server's own loopback address),
// a body of another type than JSON, a body announced larger than the cap (or not announced at
// all), a head over 16 KB, a request without the two headers the reader's program sends with
// every request. Only then is the connection handed over. Each connection carries one request:
// the servers close it after answering. The connections held are bounded in number and time
// (LoopbackConnections), so no local process can hold the servers from the reader's program.

#include "app/shared/services/loopback_connections.h"
#include "app/utils/http_head.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace qly::servers {

// The "Source" header the reader's program sends with every request, beside its device id in "Auth".
inline constexpr char readersProgramSource[] = "Uqkfk oa";

// Whether a request carries what the reader's program sends with each one: a device id and its
// source text.
inline bool fromReadersProgram(const QByteArray &auth, const QByteArray &source, const QByteArray &expectedSource)
{
    return !auth.trimmed().isEmpty() && source == expectedSource;
}

class HeadGuardedServer final : public QTcpServer {
public:
    static constexpr qsizetype maxHeadBytes = 16 * 1024;
    // How much of a refused request's body is read (and dropped) before the connection closes.
    static constexpr qint64 maxDroppedBytes = qint64(32) << 20;

    // `tooLarge` is the reader's detail for a body over `maxBodyBytes`. A request's head and body
    // must have arrived within `requestMs` of its connection; `source` is the "Source" header asked for.
    HeadGuardedServer(qint64 maxBodyBytes, QString tooLarge, QObject *parent,
                      int requestMs = LoopbackConnections::defaultRequestMs,
                      int maxConnections = LoopbackConnections::defaultMaxConnections,
                      QByteArray source = readersProgramSource)
        : QTcpServer(parent), m_maxBody(maxBodyBytes), m_tooLarge(std::move(tooLarge)), m_requestMs(requestMs),
          m_source(std::move(source)), m_connections(maxConnections)
    {
        m_connections.keepAccepting(this);
    }

protected:
    void incomingConnection(qintptr handle) override
    {
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(handle)) {
            delete socket;
            return;
        }
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        m_connections.admit(socket, m_requestMs);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { inspect(socket); });
    }

private:
    void inspect(QTcpSocket *socket)
    {
        if (socket->property("handedOver").toBool())
            return;
        const QByteArray head = socket->peek(maxHeadBytes + 4);
        const qsizetype end = head.indexOf("\r\n\r\n");
        if (end < 0) {
            if (head.size() > maxHeadBytes)
                refuse(socket, 431, "Request Header Fields Too Large", "The request's head is too large");
            return;
        }
        const HttpHead request = parseHttpHead(head.left(end));
        const qint64 length = request.bodyLength();
        const QByteArray type = request.field("content-type").split(';').value(0).trimmed().toLower();
        if (request.has("origin"))
            refuse(socket, 403, "Forbidden", "Requests from web pages are not answered");
        else if (!type.isEmpty() && type != "application/json")
            refuse(socket, 415, "Unsupported Media Type", "Requests carry JSON");
        else if (length < 0)
            refuse(socket, 411, "Length Required", "A request body needs its length");
        else if (length > m_maxBody)
            refuse(socket, 413, "Content Too Large", m_tooLarge);
        else if (!isOwnLoopbackHost(request.field("host"), serverPort()))
            refuse(socket, 421, "Misdirected Request",
                   QStringLiteral("This server answers only under its own loopback address"));
        else if (!fromReadersProgram(request.field("auth"), request.field("source"), m_source))
            refuse(socket, 401, "Unauthorized",
                   QStringLiteral("This request does not say which reader's program sent it"));
        else
            handOver(socket);
    }

    void handOver(QTcpSocket *socket)
    {
        socket->setProperty("handedOver", true);
        addPendingConnection(socket);
        Q_EMIT newConnection();
        // What already arrived is read by the HTTP server as if it had just come.
        QMetaObject::invokeMethod(socket, &QTcpSocket::readyRead, Qt::QueuedConnection);
    }

    static void refuse(QTcpSocket *socket, int status, const QByteArray &reason, const QString &detail)
    {
        socket->setProperty("handedOver", true);
        const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("error"),
                                                           QJsonObject{{QStringLiteral("code"), status},
                                                                       {QStringLiteral("detail"), detail}}}})
                                    .toJson(QJsonDocument::Compact);
        socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                      "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        // Whatever body follows is dropped as it comes, never kept, for a short while: a client
        // still sending would otherwise lose the answer to a reset. Then the connection closes.
        auto dropped = std::make_shared<qint64>(0);
        connect(socket, &QTcpSocket::readyRead, socket, [socket, dropped] {
            *dropped += socket->skip(socket->bytesAvailable());
            if (*dropped > maxDroppedBytes)
                socket->disconnectFromHost();
        });
        socket->skip(socket->bytesAvailable());
        QTimer::singleShot(2000, socket, [socket] { socket->disconnectFromHost(); });
    }

    qint64 m_maxBody;
    QString m_tooLarge;
    int m_requestMs;
    QByteArray m_source;
    LoopbackConnections m_connections;
};

// Called by a server once a whole request has arrived: answering may take long (a translation),
// so the connection's deadline stops; the server closes the connection after its answer.
inline void requestArrived(QTcpSocket *socket)
{
    LoopbackConnections::requestArrived(socket);
}

} // namespace qly::servers
