// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "topic.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <stdexcept>

namespace qly {

QString Topic::toString() const
{
    QStringList children;
    for (const Topic &child : m_children)
        children << child.toString();
    return QStringLiteral("Topic(id: %1, name: %2, body: %3, children: [%4])")
        .arg(QString::number(m_id), m_name, m_body, children.join(QStringLiteral(", ")));
}

namespace {
// A text as a JSON string, quotes and escapes included.
QByteArray jsonString(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}
} // namespace

QByteArray Topic::toJson() const
{
    QByteArray json = "{\"id\":" + QByteArray::number(m_id) + ",\"name\":" + jsonString(m_name) +
                      ",\"body\":" + jsonString(m_body) + ",\"children\":[";
    for (qsizetype i = 0; i < m_children.size(); ++i) {
        if (i > 0)
            json += ',';
        json += m_children.at(i).toJson();
    }
    return json + "]}";
}

size_t qHash(const Topic &topic, size_t seed)
{
    size_t hash = qHashMulti(seed, topic.id(), topic.name(), topic.body());
    for (const Topic &child : topic.children())
        hash = qHashMulti(hash, qHash(child, seed));
    return hash;
}

QString RawTopic::firstLetter() const
{
    if (m_title.isEmpty())
        return QStringLiteral("#");
    const QString upper = m_title.left(1).toUpper(); // "ß" becomes "SS" and is kept whole
    for (const QChar c : upper)
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            return QStringLiteral("#");
    return upper;
}

QString RawTopic::toString() const
{
    return QStringLiteral("RawTopic(id: %1, title: %2)").arg(QString::number(m_id), m_title);
}

QJsonObject RawTopic::toJson() const
{
    return QJsonObject{{QStringLiteral("id"), m_id}, {QStringLiteral("text"), m_title}};
}

RawTopic RawTopic::fromJson(const QJsonObject &json)
{
    const QJsonValue id = json.value(QStringLiteral("id"));
    const QJsonValue text = json.value(QStringLiteral("text"));
    if (!id.isDouble() || id.toDouble() != static_cast<double>(id.toInteger()))
        throw std::invalid_argument("RawTopic: \"id\" is not an integer");
    if (!text.isString())
        throw std::invalid_argument("RawTopic: \"text\" is not a text");
    return RawTopic(id.toInteger(), text.toString());
}

size_t qHash(const RawTopic &topic, size_t seed)
{
    return qHashMulti(seed, topic.id(), topic.title());
}

QString Reference::toString() const
{
    return QStringLiteral("Reference(id: %1, name: %2, body: %3)").arg(QString::number(m_id), m_name, m_body);
}

size_t qHash(const Reference &reference, size_t seed)
{
    return qHashMulti(seed, reference.id(), reference.name(), reference.body());
}

} // namespace qly
