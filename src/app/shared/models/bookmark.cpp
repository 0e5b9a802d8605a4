// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "bookmark.h"

#include <stdexcept>

namespace qly {

QString Bookmark::toString() const
{
    // The form of a bookmark whose topic is there stays as it always was.
    const QString removed = m_removed ? QStringLiteral(", removed: true") : QString();
    return QStringLiteral("Bookmark(id: %1, title: %2, dataId: %3%4)").arg(m_id).arg(m_title).arg(m_dataId).arg(removed);
}

QJsonObject Bookmark::toJson() const
{
    QJsonObject json{
        {QStringLiteral("id"), m_id}, {QStringLiteral("title"), m_title}, {QStringLiteral("data_id"), m_dataId}};
    if (m_removed)
        json.insert(QStringLiteral("removed"), true);
    return json;
}

Bookmark Bookmark::fromJson(const QJsonObject &json)
{
    const QJsonValue id = json.value(QStringLiteral("id"));
    const QJsonValue title = json.value(QStringLiteral("title"));
    const QJsonValue dataId = json.value(QStringLiteral("data_id"));
    const QJsonValue removed = json.value(QStringLiteral("removed"));
    auto isInteger = [](const QJsonValue &v) { return v.isDouble() && v.toDouble() == double(v.toInteger()); };
    if (!isInteger(id) || !isInteger(dataId) || !title.isString())
        throw std::invalid_argument("a bookmark needs an integer id and data_id and a text title");
    // A database row gives a whole number, a JSON form a truth value.
    const bool isRemoved = removed.isBool() ? removed.toBool() : (removed.isDouble() && removed.toDouble() != 0);
    return Bookmark(id.toInteger(), title.toString(), dataId.toInteger(), isRemoved);
}

size_t qHash(const Bookmark &bookmark, size_t seed)
{
    return qHashMulti(seed, bookmark.id(), bookmark.title(), bookmark.dataId(), bookmark.removed());
}

} // namespace qly
