// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

// The head of an HTTP/1.x request (its first line and header fields), for the loopback servers
// that decide from the head alone whether to read anything more. Header-only: the local API
// servers' tools use it too.

#include <QByteArray>
#include <QList>
#include <QPair>

namespace qly {

struct HttpHead {
    bool valid = false; // a request line of three parts ending in an HTTP/1 version
    QByteArray method;
    QByteArray target;
    QList<QPair<QByteArray, QByteArray>> fields; // names lower-cased, values trimmed

    QByteArray field(const QByteArray &name) const
    {
        for (const auto &[key, value] : fields)
            if (key == name)
                return value;
        return {};
    }
    bool has(const QByteArray &name) const
    {
        for (const auto &field : fields)
            if (field.first == name)
                return true;
        return false;
    }
    // The announced body: 0 for none, -1 for one of unknown or unreadable length.
    qint64 bodyLength() const
    {
        if (has("transfer-encoding"))
            return -1;
        if (!has("content-length"))
            return 0;
        bool number = false;
        const qint64 length = field("content-length").toLongLong(&number);
        return number && length >= 0 ? length : -1;
    }
};

// Whether a request's Host names a server on 127.0.0.1 at `port` under one of the names the
// reader's programs use (127.0.0.1 or localhost, with that port; without one only for port 80, as
// HTTP has it). Any other name is how a web page reaches a loopback server through a name it
// controls (DNS rebinding), so the servers answer nothing else.
inline bool isOwnLoopbackHost(const QByteArray &host, quint16 port)
{
    const QByteArray name = host.trimmed().toLower();
    const QByteArray suffix = ':' + QByteArray::number(port);
    for (const char *own : {"127.0.0.1", "localhost"})
        if (name == own + suffix || (port == 80 && name == own))
            return true;
    return false;
}

// Parses `head`, the bytes before the blank line that ends it.
inline HttpHead parseHttpHead(const QByteArray &head)
{
    HttpHead parsed;
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
    parsed.valid = request.size() == 3 && request.at(2).startsWith("HTTP/1.");
    if (parsed.valid) {
        parsed.method = request.at(0);
        parsed.target = request.at(1);
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            parsed.fields.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
    }
    return parsed;
}

} // namespace qly
