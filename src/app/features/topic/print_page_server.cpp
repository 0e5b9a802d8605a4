// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "print_page_server.h"
#include "app/utils/http_head.h"
#include "app/utils/logger.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <stdexcept>

namespace qly {

QString composePrintPage(const Topic &topic, const QString &css, const QString &publisherDomain, int year)
{
    const QString name = topic.name().toHtmlEscaped(); // a name is text, never markup
    return QStringLiteral("<html><title>") + name +
           QStringLiteral("</title><style>.ref-container{display: none;}* {font-family: 'Trebuchet MS', Arial, "
                          "sans-serif;}body{font-size: 12px;}") +
           css + QStringLiteral("</style><body><h1 class=\"main-title\">") + name +
           QStringLiteral("</h1><div class=\"watermark\">") + topic.body() +
           QStringLiteral("<br /><br />&copy; %1 %2").arg(QString::number(year), publisherDomain.toHtmlEscaped()) +
           QStringLiteral(
               "<br /><b>Legal Disclaimer</b><br />These statements have not been evaluated by the FDA and are "
               "not intended to diagnose, treat, cure, or prevent any disease or health condition. Consulting "
               "with a licensed healthcare professional is recommended.</div><script>window.print();"
               "setTimeout(window.close, 10000);</script></body></html>");
}

namespace {
// Every print server of the program shares one cap: each open topic has its own server, and all
// of them draw on the one descriptor table the reader's database and files need too.
LoopbackConnections &printConnections()
{
    static LoopbackConnections held(PrintPageServer::maxConnections);
    return held;
}
} // namespace

PrintPageServer::PrintPageServer(std::function<QString()> page, int requestMs, QObject *parent)
    : QObject(parent), m_page(std::move(page)), m_requestMs(requestMs)
{
    connect(&m_server, &QTcpServer::newConnection, this, &PrintPageServer::accept);
    printConnections().keepAccepting(&m_server);
}

int PrintPageServer::heldConnections()
{
    return printConnections().count();
}

QString printFailureMessage(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ListenFailure &refused) {
        if (refused.error() == QAbstractSocket::NetworkError)
            return QStringLiteral("No internet");
        if (!refused.message().isEmpty())
            return refused.message();
    } catch (...) {
    }
    return QStringLiteral("Unknown error occured");
}

QString PrintPageServer::start(quint16 port)
{
    if (!m_server.listen(QHostAddress::LocalHost, port))
        throw ListenFailure(m_server.serverError(), m_server.errorString());
    const QString address = QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
    logWarning(QStringLiteral("Server started at ") + address);
    return address;
}

void PrintPageServer::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        // The page is answered at once, so the deadline runs on until the answer has drained.
        printConnections().admit(socket, m_requestMs);
    }
}

void PrintPageServer::read(QTcpSocket *socket)
{
    if (socket->property("answered").toBool()) {
        socket->readAll(); // one request per connection: whatever follows is dropped
        return;
    }
    // The head only: never more than the cap is held, and no body is ever read.
    QByteArray head = socket->property("head").toByteArray();
    head += socket->read(maxHeadBytes + 4 - head.size());
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0) {
        if (head.size() > maxHeadBytes)
            answer(socket, 431, "Request Header Fields Too Large");
        else
            socket->setProperty("head", head);
        return;
    }
    const HttpHead request = parseHttpHead(head.left(end));
    if (!request.valid) {
        answer(socket, 400, "Bad Request");
        return;
    }
    const QByteArray host = request.field("host").toLower();
    const bool origin = request.has("origin");
    const bool body = request.bodyLength() != 0;
    const QByteArray method = request.method;
    const QByteArray path = request.target.split('?').value(0);
    logInfo(QStringLiteral("print page request: %1 %2")
                .arg(QString::fromLatin1(method), QString::fromLatin1(path.left(200))));
    if (body) // refused from its head: the body is never read
        answer(socket, 413, "Content Too Large");
    else if (origin) // a page of some site asking; the browser's own navigation sends none
        answer(socket, 403, "Forbidden");
    else if (!isOwnLoopbackHost(host, m_server.serverPort())) // another name: DNS rebinding
        answer(socket, 421, "Misdirected Request");
    else if (method != "GET" && method != "HEAD")
        answer(socket, 405, "Method Not Allowed", {}, "Allow: GET, HEAD\r\n");
    else if (path != "/")
        answer(socket, 404, "Not Found");
    else
        answer(socket, 200, "OK", m_page ? m_page().toUtf8() : QByteArray(), {}, method == "HEAD");
}

void PrintPageServer::answer(QTcpSocket *socket, int status, const QByteArray &reason, const QByteArray &body,
                             const QByteArray &extraHeaders, bool headOnly)
{
    socket->setProperty("answered", true);
    socket->setProperty("head", QVariant());
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    reply += status == 200 ? QByteArrayLiteral("Content-Type: text/html; charset=utf-8\r\n")
                           : QByteArrayLiteral("Content-Type: text/plain; charset=utf-8\r\n");
    const QByteArray content = status == 200 ? body : reason + '\n';
    reply += "Content-Length: " + QByteArray::number(content.size()) + "\r\n";
    reply += extraHeaders + "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    if (!headOnly)
        reply += content;
    socket->write(reply);
    socket->disconnectFromHost(); // after the bytes are written
}

} // namespace qly
