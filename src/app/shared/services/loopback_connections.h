// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

// The connections a loopback server holds, bounded in number and in time. Any process of the
// machine can connect to a loopback port, so neither may depend on the peer: a connection's whole
// request (head and body) must arrive within a deadline that no trickle of bytes extends, and a
// server never holds more than its cap, so it never runs out of descriptors (which would stop it
// accepting anyone, the reader's program included). At the cap a new connection always gets in:
// the connections that have waited longest for their request make room first.
//
// Header-only: the print page server of the program and the local API servers' tools share it.
// Every call happens on the thread that owns the sockets.

#include <QAbstractSocket>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <vector>

namespace qly {

class LoopbackConnections final {
public:
    static constexpr int defaultMaxConnections = 64;
    static constexpr int defaultRequestMs = 10000;

    explicit LoopbackConnections(int maxConnections = defaultMaxConnections) : m_max(std::max(1, maxConnections)) {}
    LoopbackConnections(const LoopbackConnections &) = delete;
    LoopbackConnections &operator=(const LoopbackConnections &) = delete;

    // Keeps `server` accepting when the process runs out of descriptors anyway (Qt stops
    // accepting for good on that error): one held connection is closed and accepting resumes
    // shortly after.
    void keepAccepting(QTcpServer *server)
    {
        QObject::connect(server, &QTcpServer::acceptError, server, [this, server](QAbstractSocket::SocketError) {
            dropOne();
            QTimer::singleShot(50, server, [server] { server->resumeAccepting(); });
        });
    }

    // Takes in a freshly accepted connection. Its request must have arrived `requestMs` from now,
    // and once it is answered the answer must have drained within another `requestMs`; past
    // either, it is closed. When the cap is reached, one held connection is closed first.
    void admit(QAbstractSocket *socket, int requestMs = defaultRequestMs)
    {
        prune();
        while (live() >= m_max && dropOne()) {
        }
        m_held.emplace_back(socket);
        auto *deadline = new QTimer(socket);
        deadline->setObjectName(QLatin1String(deadlineName));
        deadline->setSingleShot(true);
        QObject::connect(deadline, &QTimer::timeout, socket, [socket] { socket->abort(); });
        deadline->start(requestMs);
        // An answer the peer does not read would otherwise hold the connection for ever.
        QObject::connect(socket, &QAbstractSocket::stateChanged, deadline,
                         [deadline, requestMs](QAbstractSocket::SocketState state) {
                             if (state == QAbstractSocket::ClosingState)
                                 deadline->start(requestMs);
                         });
    }

    // The connection's whole request has arrived: answering may take long (a translation), so its
    // deadline stops, and it makes room only when no connection is still sending its request.
    static void requestArrived(QAbstractSocket *socket)
    {
        socket->setProperty(arrivedName, true);
        if (auto *deadline = socket->findChild<QTimer *>(QLatin1String(deadlineName)))
            deadline->stop();
    }

    // The connections held now.
    int count()
    {
        prune();
        return live();
    }

private:
    static constexpr const char *deadlineName = "qlyRequestDeadline";
    static constexpr const char *arrivedName = "qlyRequestArrived";

    // Closes the connection that matters least: one whose answer is only draining, else the one
    // that has waited longest for its request, else the oldest being answered. False when none
    // is held.
    bool dropOne()
    {
        prune();
        auto pick = [this](auto &&wanted) -> QAbstractSocket * {
            for (const QPointer<QAbstractSocket> &socket : m_held)
                if (socket && socket->state() != QAbstractSocket::UnconnectedState && wanted(socket.data()))
                    return socket.data();
            return nullptr;
        };
        QAbstractSocket *victim = pick([](QAbstractSocket *s) { return s->state() == QAbstractSocket::ClosingState; });
        if (!victim)
            victim = pick([](QAbstractSocket *s) { return !s->property(arrivedName).toBool(); });
        if (!victim)
            victim = pick([](QAbstractSocket *) { return true; });
        if (!victim)
            return false;
        victim->abort();
        prune();
        return true;
    }

    void prune()
    {
        std::erase_if(m_held, [](const QPointer<QAbstractSocket> &socket) {
            return !socket || socket->state() == QAbstractSocket::UnconnectedState;
        });
    }
    int live() const { return static_cast<int>(m_held.size()); }

    int m_max;
    std::vector<QPointer<QAbstractSocket>> m_held; // in the order they were admitted
};

} // namespace qly
