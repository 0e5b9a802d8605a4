// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

namespace qly::test {

// What the publisher's server answers a download with: the newest key and the statements that lead to it.
inline QByteArray downloadReply(const QString &key, const QStringList &statements)
{
    return QJsonDocument(QJsonObject{{"key", key}, {"data", QJsonArray::fromStringList(statements)}}).toJson();
}

// A real HTTP server on loopback that answers every request with the reply it is given and
// keeps what it received.
class ScriptedServer final : public QAbstractHttpServer {
public:
    struct Received {
        QByteArray method;
        QString pathAndQuery;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QByteArray header(const QByteArray &name) const
        {
            for (const auto &[key, value] : headers)
                if (key.compare(name, Qt::CaseInsensitive) == 0)
                    return value;
            return {};
        }
    };
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body = "{}";
    // Bodies for particular paths (answered 200, JSON); other paths get `body`.
    QHash<QString, QByteArray> bodies;
    QList<Received> received;
    // Drops the connection instead of answering.
    bool reset = false;

    quint16 start() { return listen(QHostAddress::LocalHost, 0); }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        static const char *const methods[] = {"", "GET", "PUT", "DELETE", "POST", "HEAD", "OPTIONS", "PATCH"};
        const int m = static_cast<int>(request.method());
        QByteArray method;
        for (int bit = 0; bit < 8; ++bit)
            if (m == (1 << bit))
                method = methods[bit + 1 < 8 ? bit + 1 : 0];
        received << Received{
            method, request.url().path() + (request.url().hasQuery() ? "?" + request.url().query() : QString()),
            request.headers(), request.body()};
        if (reset)
            socket->abort();
        else if (bodies.contains(request.url().path()))
            makeResponder(request, socket).write(bodies.value(request.url().path()), "application/json");
        else
            makeResponder(request, socket)
                .write(body, contentType, static_cast<QHttpServerResponder::StatusCode>(status));
        return true;
    }
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        handleRequest(request, socket);
    }
};

} // namespace qly::test
