// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "api_client.h"
#include "device_service.h"
#include "app/utils/env.h"
#include "app/utils/logger.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro/qcoronetworkreply.h>

namespace qly {

AppApiException::AppApiException(TransportError error)
    : AppException(fromTransportError(error)), m_error(std::move(error))
{
}

QString AppApiException::fromTransportError(const TransportError &error)
{
    using C = TransportError::Category;
    switch (error.category) {
    case C::connectionTimeout:
        return QStringLiteral("Connection timeout with API server");
    case C::sendTimeout:
        return QStringLiteral("Send timeout in connection with API server");
    case C::receiveTimeout:
        return QStringLiteral("Receive timeout in connection with API server");
    case C::badCertificate:
    case C::connectionError:
        return QStringLiteral("Unknown error");
    case C::badResponse:
        return error.reply ? handleError(*error.reply) : error.message;
    case C::cancelled:
        return QStringLiteral("Request to API server was cancelled");
    case C::unknown:
        break;
    }
    return QStringLiteral("Connection to API server failed due to internet connection or server down");
}

QString AppApiException::handleError(const ApiReply &reply)
{
    const QJsonValue error = reply.data.toObject().value(QStringLiteral("error"));
    if (reply.data.isObject() && error.isObject() && error.toObject().value(QStringLiteral("detail")).isString())
        return error.toObject().value(QStringLiteral("detail")).toString();
    switch (reply.statusCode) {
    case 301:
        return QStringLiteral("Moved Permanently");
    case 400:
        return QStringLiteral("Bad request");
    case 404:
        return QStringLiteral("Not found");
    case 500:
        return QStringLiteral("Internal server error");
    default:
        return QStringLiteral("Something went wrong");
    }
}

ApiClient::ApiClient(QUrl baseUrl, DeviceSource device, QUrlQuery query, std::chrono::milliseconds transferTimeout)
    : m_baseUrl(std::move(baseUrl)), m_device(std::move(device)), m_query(std::move(query)),
      m_transferTimeout(transferTimeout), m_network(std::make_unique<QNetworkAccessManager>())
{
    // The addresses are the program's own settings; the environment's proxy is not asked.
    m_network->setProxy(QNetworkProxy::NoProxy);
}

ApiClient::~ApiClient() = default;

QUrl ApiClient::urlFor(const QString &path, const QUrlQuery &queryParams) const
{
    QString base = m_baseUrl.toString(QUrl::RemoveQuery);
    QString tail = path;
    while (base.endsWith(QLatin1Char('/')) && tail.startsWith(QLatin1Char('/')))
        tail.remove(0, 1);
    if (!base.endsWith(QLatin1Char('/')) && !tail.isEmpty() && !tail.startsWith(QLatin1Char('/')) &&
        !tail.startsWith(QLatin1Char('?')))
        base += QLatin1Char('/');
    QUrl url(base + tail);
    QUrlQuery query(url);
    // QUrlQuery leaves '+' as it is, and servers read it as a blank: a value keeps it encoded.
    auto value = [](QString text) { return text.replace(QLatin1Char('+'), QStringLiteral("%2B")); };
    for (const auto &[key, text] : m_query.queryItems(QUrl::FullyDecoded))
        query.addQueryItem(key, value(text));
    for (const auto &[key, text] : queryParams.queryItems(QUrl::FullyDecoded))
        query.addQueryItem(key, value(text));
    url.setQuery(query);
    return url;
}

QCoro::Task<ApiReply> ApiClient::get(QString path, QUrlQuery queryParams)
{
    return makeRequest(QByteArrayLiteral("GET"), urlFor(path, queryParams), std::nullopt);
}

QCoro::Task<ApiReply> ApiClient::getBytes(QString path, QUrlQuery queryParams, qint64 maxBytes)
{
    return makeRequest(QByteArrayLiteral("GET"), urlFor(path, queryParams), std::nullopt, std::max<qint64>(0, maxBytes),
                       false);
}

ReplyTooLargeException::ReplyTooLargeException(qint64 limit)
    : AppException(QStringLiteral("The reply is larger than %1 bytes").arg(limit)), m_limit(limit)
{
}

QCoro::Task<ApiReply> ApiClient::post(QString path, QJsonObject data)
{
    return makeRequest(QByteArrayLiteral("POST"), urlFor(path), QJsonDocument(data).toJson(QJsonDocument::Compact));
}

namespace {

TransportError::Category categoryOf(QNetworkReply::NetworkError error)
{
    using C = TransportError::Category;
    switch (error) {
    case QNetworkReply::OperationCanceledError:
        return C::cancelled;
    case QNetworkReply::TimeoutError:
        return C::connectionTimeout;
    case QNetworkReply::SslHandshakeFailedError:
        return C::badCertificate;
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        return C::connectionError;
    default:
        return C::unknown; // refused, unreachable, closed: the server is down or there is no network
    }
}

// The address as the log shows it: no query, which may hold a key.
QString loggableAddress(const QUrl &url)
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
}

} // namespace

QCoro::Task<ApiReply> ApiClient::makeRequest(QByteArray method, QUrl url, std::optional<QByteArray> body,
                                             qint64 maxBytes, bool decode)
{
    try {
        // Exactly two headers of our own: who asks, and from what.
        const Device device = co_await m_device();
        QNetworkRequest request(url);
        request.setRawHeader(QByteArrayLiteral("Auth"), device.id.toUtf8());
        request.setRawHeader(QByteArrayLiteral("Source"), QByteArray(sourceHeader));
        if (body)
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        // A stalled server must not keep the reader waiting for ever.
        request.setTransferTimeout(static_cast<int>(m_transferTimeout.count()));
        QElapsedTimer waited;
        waited.start();
        logInfo(QStringLiteral("%1 %2").arg(QString::fromLatin1(method), loggableAddress(url)));
        QNetworkReply *raw = m_network->sendCustomRequest(request, method, body.value_or(QByteArray()));
        std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(raw, [](QNetworkReply *r) { r->deleteLater(); });
        auto tooLarge = std::make_shared<bool>(false);
        if (maxBytes >= 0) {
            // Stopped as soon as it announces or delivers more than allowed.
            QObject::connect(raw, &QNetworkReply::downloadProgress, raw,
                             [raw, tooLarge, maxBytes](qint64 received, qint64 total) {
                                 if ((received > maxBytes || total > maxBytes) && !*tooLarge) {
                                     *tooLarge = true;
                                     raw->abort();
                                 }
                             });
        }
        auto finished = qCoro(reply.get()).waitForFinished();
        co_await std::move(finished);
        if (*tooLarge)
            throw ReplyTooLargeException(maxBytes);

        ApiReply answer;
        answer.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray bytes = reply->isOpen() ? reply->readAll() : QByteArray();
        const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
        if (!decode && answer.statusCode >= 200 && answer.statusCode <= 299) {
            answer.body = bytes; // a failing reply is decoded as always, for its message
        } else if (type.contains(QLatin1String("json"))) {
            const QJsonDocument document = QJsonDocument::fromJson(bytes);
            answer.data = document.isObject()  ? QJsonValue(document.object())
                          : document.isArray() ? QJsonValue(document.array())
                                               : QJsonValue(QString::fromUtf8(bytes));
        } else {
            answer.data = QString::fromUtf8(bytes);
        }
        logInfo(QStringLiteral("%1 %2").arg(answer.statusCode).arg(loggableAddress(url)));

        if (answer.statusCode == 0) { // no HTTP answer at all
            const bool stalled = (reply->error() == QNetworkReply::OperationCanceledError ||
                                  reply->error() == QNetworkReply::TimeoutError) &&
                                 waited.elapsed() * 10 >= m_transferTimeout.count() * 9; // coarse timers fire early
            throw AppApiException(
                TransportError{stalled ? TransportError::Category::receiveTimeout : categoryOf(reply->error()),
                               reply->errorString(), std::nullopt});
        }
        if (answer.statusCode < 200 || answer.statusCode > 299)
            throw AppApiException(TransportError{TransportError::Category::badResponse, reply->errorString(), answer});
        const QJsonObject object = answer.data.toObject();
        if (answer.data.isObject() && object.value(QStringLiteral("status")) == QStringLiteral("error"))
            throw AppApiException(TransportError{TransportError::Category::badResponse,
                                                 object.value(QStringLiteral("message")).toString(), answer});
        co_return answer;
    } catch (const AppApiException &e) {
        logError(QStringLiteral("Error occured when making an http request"), e.message());
        throw;
    } catch (const ReplyTooLargeException &e) {
        logError(QStringLiteral("Error occured when making an http request"), e.message());
        throw;
    } catch (...) {
        logError(QStringLiteral("Error occured when making an http request"), std::current_exception());
        throw AppException(QStringLiteral("Unknown error occured when making an http request"));
    }
}

namespace {
ApiClient::DeviceSource deviceOf(Ref &ref)
{
    // Weakly: the container owns the client.
    return [core = std::weak_ptr<detail::ContainerCore>(ref.container().core())]() -> QCoro::Task<Device> {
        auto alive = core.lock();
        if (!alive)
            throw std::runtime_error("the application is closing");
        const ProviderContainer container(alive);
        QCoro::Task<Device> device = container.future(currentDeviceInfoProvider);
        co_return co_await std::move(device);
    };
}
} // namespace

const Family<QString, ApiClient> apiClientProvider{
    [](Ref &ref, const QString &baseUrl) { return std::make_shared<ApiClient>(QUrl(baseUrl), deviceOf(ref)); }};

const Provider<ApiClient> baseApiClientProvider{
    QStringLiteral("baseApiClientProvider"),
    [](Ref &ref) { return ref.watch(apiClientProvider(ref.watch(configProvider)->baseUrl())); }};

const Provider<ApiClient> translateApiClientProvider{
    QStringLiteral("translateApiClientProvider"), [](Ref &ref) {
        auto config = ref.watch(configProvider);
        QUrlQuery key;
        key.addQueryItem(QStringLiteral("key"), config->translateApiKey());
        return std::make_shared<ApiClient>(QUrl(config->translateEndpoint()), deviceOf(ref), key);
    }};

} // namespace qly
