// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/shared/services/loopback_connections.h"

#include <QAbstractHttpServer>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <QDeadlineTimer>
#include <QThreadPool>

#include <map>
#include <optional>
#include <vector>
#include <memory>
#include <variant>

namespace qly::translation {

// Markup the engine loses or moves (bullet spans that hold only a blank, citation anchors,
// pictures, comments), set aside as numbered comments, which it passes through untouched.
struct Protected {
    QString text;
    QStringList pieces;
};
Protected protectMarkup(const QString &html);
QString restoreMarkup(const QString &text, const QStringList &pieces);

// One Apertium language pair, kept running between requests: the pipeline of its mode in
// null-flush mode, so each text ends with a NUL and its translation comes back ending with one.
class Engine {
public:
    explicit Engine(QString modeFile) : m_modeFile(std::move(modeFile)) {}
    ~Engine();
    // The translation of text the HTML deformatter made, or an error message.
    std::pair<QByteArray, QString> translate(const QByteArray &deformatted, int timeoutMs);

private:
    bool ensureRunning(QString *error);
    void stop();

    QString m_modeFile;
    std::unique_ptr<QProcess> m_process;
};

// The translation API on loopback, in the shape of the cloud service's v2 call: a POST of
// {"q", "source": "en", "target", "format": "html"} answered with
// {"data": {"translations": [{"translatedText": ...}]}}, or an "error" with a "detail".
//
// Each language pair works on a thread of its own, so a long page into one language never holds
// back a short one into another. A request has `timeoutMs` in all; past it the answer is a 503.
// Over HTTP only the reader's program is answered: its "Auth" and "Source" headers, as the
// publisher's server checks them, are needed (401 without).
class TranslationServer final : public QAbstractHttpServer {
public:
    explicit TranslationServer(QString modesDirectory = QStringLiteral("/usr/share/apertium/modes"),
                               qint64 maxRequestBytes = 2 << 20, int timeoutMs = 30000);
    ~TranslationServer() override;
    // Listens on 127.0.0.1 at `port` (0: any free one); yields the port, or 0. A request's head
    // and body must arrive within `requestMs` of its connection.
    quint16 start(quint16 port, int requestMs = LoopbackConnections::defaultRequestMs);

    // The language codes this machine can translate into, with their Apertium modes.
    QStringList available() const;
    // The pairs that take English into `target` on this machine (one, or two through Spanish or
    // Catalan), and the language a chain goes through; none when no route is installed.
    struct Chain {
        QStringList modes;
        QString through;
    };
    std::optional<Chain> routeTo(const QString &target) const;
    // The answer to one request body, as (status, JSON body).
    std::pair<int, QJsonObject> answer(const QByteArray &method, const QByteArray &body);
    // The answer to GET .../languages, as the cloud service gives it:
    // {"data": {"languages": [{"language": "en"}, {"language": "es"}, ...]}}.
    QJsonObject languages() const;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    using Reply = std::pair<int, QJsonObject>;
    // What a request asks of a pair's engine.
    struct Job {
        QString mode;
        QString html;
        bool plainText = false;
        QString source;
    };
    // The answer when no engine is needed (a refusal, English), or the job.
    std::variant<Reply, Job> prepare(const QByteArray &method, const QByteArray &body) const;
    // Runs on the pair's own thread.
    Reply run(const Job &job);
    std::pair<QString, QString> translateHtml(const QString &mode, const QString &html, QDeadlineTimer deadline);
    // The pair's thread (made on the server's thread, with its engine slot).
    QThreadPool *workerFor(const QString &mode);

    QString m_modes;
    qint64 m_maxRequestBytes;
    int m_timeoutMs;
    // By route ("eng-spa+es-fr"): the engines of its pairs, used on the route's own thread only.
    std::map<QString, std::vector<std::unique_ptr<Engine>>> m_engines;
    std::map<QString, std::unique_ptr<QThreadPool>> m_workers; // by route, one thread each
};

} // namespace qly::translation
