#pragma once

#include <QAbstractHttpServer>
#include <QDate>
#include <QJsonObject>
#include <QString>
#include <QStringList>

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
    // No request of the reader's program comes near these: one feedback message, and what the
    // feedback file may grow by in one day.
    static constexpr qint64 maxRequestBytes = 64 * 1024;
    static constexpr qint64 maxFeedbackBytesPerDay = 5 << 20;

    PublisherServer(std::vector<Step> steps, QString feedbackFile, QString source = QStringLiteral("Uqkfk oa"))
        : m_steps(std::move(steps)), m_feedbackFile(std::move(feedbackFile)), m_source(std::move(source))
    {
    }
    quint16 start(quint16 port);

    // The answer to one request, as (status, JSON body).
    std::pair<int, QJsonObject> answer(const QByteArray &method, const QString &path, const QString &key,
                                       const QByteArray &auth, const QByteArray &source, const QByteArray &body) const;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    // The steps from `key` to the newest, or none when the key is unknown.
    std::optional<std::vector<const Step *>> chainFrom(const QString &key) const;

    std::vector<Step> m_steps;
    QString m_feedbackFile;
    QString m_source;
    mutable QDate m_feedbackDay;
    mutable qint64 m_feedbackToday = 0;
};

} // namespace qly::publisher
