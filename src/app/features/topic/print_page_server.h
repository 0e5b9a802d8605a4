#pragma once

#include "app/shared/models/topic.h"

#include <QAbstractHttpServer>
#include <QString>

namespace qly {

// The print page of a topic: its name, the print style sheet, its stored body, the publisher's
// line and the disclaimer, and a script that prints and closes the window.
QString composePrintPage(const Topic &topic, const QString &css, const QString &publisherDomain, int year);

// Serves one page on the loopback interface: every path, every method.
class PrintPageServer final : public QAbstractHttpServer {
    Q_OBJECT
public:
    explicit PrintPageServer(QString page, QObject *parent = nullptr) : QAbstractHttpServer(parent), m_page(std::move(page)) {}
    // Binds 127.0.0.1 at `port`; yields the page's address, or fails with std::runtime_error.
    QString start(quint16 port);
    // What later requests get: the topic as stored now.
    void setPage(QString page) { m_page = std::move(page); }
    const QString &page() const { return m_page; }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    QString m_page;
};

} // namespace qly
