#include "bookmark.h"

#include <stdexcept>

namespace qly {

QString Bookmark::toString() const
{
    return QStringLiteral("Bookmark(id: %1, title: %2, dataId: %3)").arg(m_id).arg(m_title).arg(m_dataId);
}

QJsonObject Bookmark::toJson() const
{
    return QJsonObject{{QStringLiteral("id"), m_id}, {QStringLiteral("title"), m_title}, {QStringLiteral("data_id"), m_dataId}};
}

Bookmark Bookmark::fromJson(const QJsonObject &json)
{
    const QJsonValue id = json.value(QStringLiteral("id"));
    const QJsonValue title = json.value(QStringLiteral("title"));
    const QJsonValue dataId = json.value(QStringLiteral("data_id"));
    auto isInteger = [](const QJsonValue &v) { return v.isDouble() && v.toDouble() == double(v.toInteger()); };
    if (!isInteger(id) || !isInteger(dataId) || !title.isString())
        throw std::invalid_argument("a bookmark needs an integer id and data_id and a text title");
    return Bookmark(id.toInteger(), title.toString(), dataId.toInteger());
}

size_t qHash(const Bookmark &bookmark, size_t seed)
{
    return qHashMulti(seed, bookmark.id(), bookmark.title(), bookmark.dataId());
}

} // namespace qly
