// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/shared/services/loopback_connections.h"

#include <QAbstractHttpServer>
#include <QDate>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace qly::publisher {

// One published update: the statements that lead from one update key to the next.
struct Step {
    QString from;
    QString to;
    QStringList data;
};

// Reads an update set: {"steps": [{"from": ..., "to": ..., "data": [...]}, ...]}. Fails with
// std::runtime_error naming what is wrong.
std::vector<Step> readUpdateSet(const QString &path);

// The publisher's API server on loopback: counts and hands out the updates that follow a key,
// and keeps the feedback it receives, one JSON object per line.
class PublisherServer final : public QAbstractHttpServer {
public:
    // No request of the reader's program comes near these: one feedback message, and what one
    // device may add to the feedback file in one day. Each device has its own share, so no sender
    // can spend another's. The first `maxDevicesPerDay` devices of a day are counted one by one,
    // any later ones share one more share: what is held for counting, and what the file grows
    // by in a day, stay bounded however many ids senders make up.
    static constexpr qint64 maxRequestBytes = 64 * 1024;
    static constexpr qint64 maxFeedbackBytesPerDevicePerDay = 128 << 10;
    static constexpr std::size_t maxDevicesPerDay = 256;
    static constexpr qsizetype maxDeviceIdBytes = 256;

    PublisherServer(std::vector<Step> steps, QString feedbackFile, QString source = QStringLiteral("Uqkfk oa"))
        : m_steps(std::move(steps)), m_feedbackFile(std::move(feedbackFile)), m_source(std::move(source))
    {
    }
    // Listens on 127.0.0.1 at `port` (0: any free one); yields the port, or 0. A request's head
    // and body must arrive within `requestMs` of its connection.
    quint16 start(quint16 port, int requestMs = LoopbackConnections::defaultRequestMs);

    // The answer to one request, as (status, JSON body).
    std::pair<int, QJsonObject> answer(const QByteArray &method, const QString &path, const QString &key,
                                       const QByteArray &auth, const QByteArray &source, const QByteArray &body) const;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    // The steps from `key` to the newest, or none when the key is unknown.
    std::optional<std::vector<const Step *>> chainFrom(const QString &key) const;
    // What `device` has sent today, as the counter to add to.
    qint64 &feedbackSentToday(const QByteArray &device) const;

    std::vector<Step> m_steps;
    QString m_feedbackFile;
    QString m_source;
    mutable QDate m_feedbackDay;
    mutable std::map<QByteArray, qint64> m_feedbackByDevice; // today's, at most maxDevicesPerDay
    mutable qint64 m_feedbackOthers = 0;                     // today's devices past those
};

} // namespace qly::publisher
