// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/utils/exception.h"
#include "providers/provider.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>
#include <QUrlQuery>

#include "providers/task.h"

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace qly {

struct Device;

// A reply of the server: its status code and its body, decoded from JSON when it says it is JSON,
// else as text.
struct ApiReply {
    int statusCode = 0;
    QJsonValue data;
    QByteArray body; // the body as it came, for requests that decode it themselves (getBytes)
};

// What went wrong in the transport of a request.
struct TransportError {
    enum class Category {
        connectionTimeout,
        sendTimeout,
        receiveTimeout,
        badCertificate,
        badResponse,
        cancelled,
        connectionError,
        unknown
    };
    Category category = Category::unknown;
    QString message;
    std::optional<ApiReply> reply;
};

// A failed request, with a message for the reader; it keeps the transport error it came from.
class AppApiException final : public AppException {
public:
    explicit AppApiException(TransportError error);
    const TransportError &error() const { return m_error; }

    // The reader's message for a transport error.
    static QString fromTransportError(const TransportError &error);
    // The message a failing reply carries: its "error" "detail", or else its status code's.
    static QString handleError(const ApiReply &reply);

private:
    TransportError m_error;
};

// A reply that grew past what its request allows; the transfer was stopped when it did.
class ReplyTooLargeException final : public AppException {
public:
    explicit ReplyTooLargeException(qint64 limit);
    qint64 limit() const { return m_limit; }

private:
    qint64 m_limit;
};

// Every request of the program goes through one of these: the base URL, the two identifying
// headers and nothing else of our own, and one error model.
class ApiClient final {
public:
    using DeviceSource = std::function<QCoro::Task<Device>()>;

    // `query` goes with every request (the translation key). A request that receives nothing for
    // `transferTimeout` fails with the receive time-out message.
    ApiClient(QUrl baseUrl, DeviceSource device, QUrlQuery query = {},
              std::chrono::milliseconds transferTimeout = std::chrono::seconds(30));
    ~ApiClient();

    QCoro::Task<ApiReply> get(QString path, QUrlQuery queryParams = {});
    // A GET whose body is left undecoded in `body`, for a caller that decodes it off the UI thread.
    // A reply announcing or delivering more than `maxBytes` is stopped as it arrives and fails
    // with ReplyTooLargeException; its bytes are never held whole.
    QCoro::Task<ApiReply> getBytes(QString path, QUrlQuery queryParams, qint64 maxBytes);
    QCoro::Task<ApiReply> post(QString path, QJsonObject data);

    // The base URL joined with a path: one slash at the seam; the path may carry a query.
    QUrl urlFor(const QString &path, const QUrlQuery &queryParams = {}) const;
    const QUrl &baseUrl() const { return m_baseUrl; }

    static constexpr auto sourceHeader = "Uqkfk oa";

private:
    // `maxBytes` < 0: no bound; `decode`: the body becomes `data`, else it stays in `body`.
    QCoro::Task<ApiReply> makeRequest(QByteArray method, QUrl url, std::optional<QByteArray> body, qint64 maxBytes = -1,
                                      bool decode = true);

    QUrl m_baseUrl;
    DeviceSource m_device;
    QUrlQuery m_query;
    std::chrono::milliseconds m_transferTimeout;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

// One client per base URL.
extern const Family<QString, ApiClient> apiClientProvider;
// The publisher's API server.
extern const Provider<ApiClient> baseApiClientProvider;
// The translation service, its key in the "key" query parameter.
extern const Provider<ApiClient> translateApiClientProvider;

} // namespace qly
