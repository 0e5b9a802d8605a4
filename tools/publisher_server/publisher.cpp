// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "publisher.h"
#include "common/head_guard.h"

#include <QDateTime>
#include <QFile>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace qly::publisher {

namespace {
QJsonObject failure(const QString &detail)
{
    return QJsonObject{{QStringLiteral("error"), QJsonObject{{QStringLiteral("detail"), detail}}}};
}
} // namespace

std::vector<Step> readUpdateSet(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read the update set " + path).toStdString());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (!document.isObject() || !document.object().value(QStringLiteral("steps")).isArray())
        throw std::runtime_error(("the update set " + path + " holds no list of steps").toStdString());
    std::vector<Step> steps;
    for (const QJsonValue &value : document.object().value(QStringLiteral("steps")).toArray()) {
        const QJsonObject step = value.toObject();
        if (!step.value(QStringLiteral("from")).isString() || !step.value(QStringLiteral("to")).isString() ||
            !step.value(QStringLiteral("data")).isArray())
            throw std::runtime_error("an update step needs \"from\", \"to\" and \"data\"");
        Step read{step.value(QStringLiteral("from")).toString(), step.value(QStringLiteral("to")).toString(), {}};
        for (const QJsonValue &statement : step.value(QStringLiteral("data")).toArray())
            read.data << statement.toString();
        steps.push_back(std::move(read));
    }
    return steps;
}

quint16 PublisherServer::start(quint16 port, int requestMs)
{
    auto *guard = new servers::HeadGuardedServer(
        maxRequestBytes, QStringLiteral("The message is too long (at most %1 KB)").arg(maxRequestBytes >> 10), this,
        requestMs, LoopbackConnections::defaultMaxConnections, m_source.toUtf8());
    if (!guard->listen(QHostAddress::LocalHost, port)) {
        delete guard;
        return 0;
    }
    bind(guard);
    return guard->serverPort();
}

std::optional<std::vector<const Step *>> PublisherServer::chainFrom(const QString &key) const
{
    std::vector<const Step *> chain;
    QString at = key;
    bool known = std::any_of(m_steps.begin(), m_steps.end(),
                             [&](const Step &s) { return s.from == key || s.to == key; });
    if (!known)
        return std::nullopt;
    for (std::size_t guard = 0; guard <= m_steps.size(); ++guard) {
        auto next = std::find_if(m_steps.begin(), m_steps.end(), [&](const Step &s) { return s.from == at; });
        if (next == m_steps.end())
            break;
        chain.push_back(&*next);
        at = next->to;
    }
    return chain;
}

std::pair<int, QJsonObject> PublisherServer::answer(const QByteArray &method, const QString &path, const QString &key,
                                                    const QByteArray &auth, const QByteArray &source,
                                                    const QByteArray &body) const
{
    if (!servers::fromReadersProgram(auth, source, m_source.toUtf8()))
        return {401, failure(QStringLiteral("This request does not say which reader's program sent it"))};
    if (path == QLatin1String("/api/updates/count/") || path == QLatin1String("/api/updates/download/")) {
        if (method != "GET")
            return {400, failure(QStringLiteral("Updates are asked for with GET"))};
        const auto chain = chainFrom(key);
        if (!chain)
            return {404, failure(QStringLiteral("No updates are known for this database"))};
        if (path.endsWith(QLatin1String("/count/")))
            return {200, QJsonObject{{QStringLiteral("msg"), true},
                                     {QStringLiteral("count"), static_cast<int>(chain->size())}}};
        QStringList data;
        QString newest = key;
        for (const Step *step : *chain) {
            data << step->data;
            newest = step->to;
        }
        return {200, QJsonObject{{QStringLiteral("key"), newest},
                                 {QStringLiteral("data"), QJsonArray::fromStringList(data)}}};
    }
    if (path == QLatin1String("/api/contact/")) {
        if (method != "POST")
            return {400, failure(QStringLiteral("Feedback is sent with POST"))};
        const QJsonObject message = QJsonDocument::fromJson(body).object();
        for (const char *field : {"r_name", "r_from", "r_subject", "r_body"})
            if (!message.value(QLatin1String(field)).isString())
                return {400, failure(QStringLiteral("Feedback needs r_name, r_from, r_subject and r_body"))};
        QJsonObject kept = message;
        kept.insert(QStringLiteral("received"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
        kept.insert(QStringLiteral("device"), QString::fromUtf8(auth));
        const QByteArray line = QJsonDocument(kept).toJson(QJsonDocument::Compact) + '\n';
        qint64 &sent = feedbackSentToday(auth);
        if (sent + line.size() > maxFeedbackBytesPerDevicePerDay)
            return {413, failure(QStringLiteral("This device has sent enough feedback for today; please send more "
                                                "tomorrow"))};
        QFile file(m_feedbackFile);
        if (!file.open(QIODevice::Append) || file.write(line) != line.size() || !file.flush())
            return {500, failure(QStringLiteral("The feedback could not be kept"))};
        sent += line.size();
        return {200, QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")}}};
    }
    return {404, failure(QStringLiteral("No such operation"))};
}

qint64 &PublisherServer::feedbackSentToday(const QByteArray &device) const
{
    const QDate today = QDate::currentDate();
    if (m_feedbackDay != today) {
        m_feedbackDay = today;
        m_feedbackByDevice.clear();
        m_feedbackOthers = 0;
    }
    // Ids are the senders' own word: a long one is counted by its start, which bounds what is held.
    const QByteArray id = device.left(maxDeviceIdBytes);
    if (auto known = m_feedbackByDevice.find(id); known != m_feedbackByDevice.end())
        return known->second;
    if (m_feedbackByDevice.size() >= maxDevicesPerDay)
        return m_feedbackOthers;
    return m_feedbackByDevice[id];
}

bool PublisherServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    servers::requestArrived(socket);
    static const std::pair<QHttpServerRequest::Method, const char *> names[] = {
        {QHttpServerRequest::Method::Get, "GET"},
        {QHttpServerRequest::Method::Post, "POST"},
        {QHttpServerRequest::Method::Put, "PUT"},
        {QHttpServerRequest::Method::Delete, "DELETE"}};
    QByteArray method = "OTHER";
    for (const auto &[value, name] : names)
        if (request.method() == value)
            method = name;
    const QString key = QUrlQuery(request.url()).queryItemValue(QStringLiteral("r_key"), QUrl::FullyDecoded);
    const auto [status, reply] = answer(method, request.url().path(), key, request.value("Auth"),
                                        request.value("Source"), request.body());
    makeResponder(request, socket).write(QJsonDocument(reply), static_cast<QHttpServerResponder::StatusCode>(status));
    socket->disconnectFromHost(); // one request per connection: the next one is vetted afresh
    return true;
}

void PublisherServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    handleRequest(request, socket);
}

} // namespace qly::publisher
