#pragma once

// A TCP server for the local API servers that looks at each connection's request head before the
// HTTP server reads anything of it. Qt's HTTP server reads a whole request body before any
// handler runs; this guard refuses, from the head alone, what no client of ours sends: a page of
// some web site asking (an Origin header), a body of another type than JSON, a body announced
// larger than the cap (or not announced at all), a head over 16 KB. Only then is the connection
// handed over. Each connection carries one request: the servers close it after answering.

#include "app/utils/http_head.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace qly::servers {

class HeadGuardedServer final : public QTcpServer {
public:
    static constexpr qsizetype maxHeadBytes = 16 * 1024;
    // How much of a refused request's body is read (and dropped) before the connection closes.
    static constexpr qint64 maxDroppedBytes = qint64(32) << 20;

    // `tooLarge` is the reader's detail for a body over `maxBodyBytes`.
    HeadGuardedServer(qint64 maxBodyBytes, QString tooLarge, int idleMs = 10000, QObject *parent = nullptr)
        : QTcpServer(parent), m_maxBody(maxBodyBytes), m_tooLarge(std::move(tooLarge)), m_idleMs(idleMs)
    {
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
        // A connection that never finishes its head does not stay.
        auto *idle = new QTimer(socket);
        idle->setObjectName(QStringLiteral("headIdle"));
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, socket, [socket] { socket->abort(); });
        idle->start(m_idleMs);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, idle] {
            idle->start(m_idleMs); // idle means nothing arrives: a body on its way keeps it open
            inspect(socket);
        });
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
    int m_idleMs;
};

// Called by a server once a whole request has arrived: answering may take long (a translation),
// so the connection's idle clock stops; the server closes the connection after its answer.
inline void requestArrived(QTcpSocket *socket)
{
    if (auto *idle = socket->findChild<QTimer *>(QStringLiteral("headIdle")))
        idle->stop();
}

} // namespace qly::servers
