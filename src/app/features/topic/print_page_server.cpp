#include "print_page_server.h"
#include "app/utils/logger.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpServer>

#include <stdexcept>

namespace qly {

QString composePrintPage(const Topic &topic, const QString &css, const QString &publisherDomain, int year)
{
    return QStringLiteral("<html><title>") + topic.name() +
           QStringLiteral("</title><style>.ref-container{display: none;}* {font-family: 'Trebuchet MS', Arial, "
                          "sans-serif;}body{font-size: 12px;}") +
           css + QStringLiteral("</style><body><h1 class=\"main-title\">") + topic.name() +
           QStringLiteral("</h1><div class=\"watermark\">") + topic.body() +
           QStringLiteral("<br /><br />&copy; %1 %2").arg(QString::number(year), publisherDomain.toHtmlEscaped()) +
           QStringLiteral("<br /><b>Legal Disclaimer</b><br />These statements have not been evaluated by the FDA and are "
                          "not intended to diagnose, treat, cure, or prevent any disease or health condition. Consulting "
                          "with a licensed healthcare professional is recommended.</div><script>window.print();"
                          "setTimeout(window.close, 10000);</script></body></html>");
}

QString PrintPageServer::start(quint16 port)
{
    const quint16 bound = listen(QHostAddress::LocalHost, port);
    if (bound == 0)
        throw std::runtime_error("the print page server could not listen");
    const QString address = QStringLiteral("http://%1:%2").arg(QHostAddress(QHostAddress::LocalHost).toString()).arg(bound);
    logWarning(QStringLiteral("Server started at ") + address);
    return address;
}

bool PrintPageServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    logWarning(QStringLiteral("request ") + request.url().toString());
    makeResponder(request, socket).write(m_page.toUtf8(), QByteArrayLiteral("text/html; charset=utf-8"));
    return true;
}

void PrintPageServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    handleRequest(request, socket);
}

} // namespace qly
