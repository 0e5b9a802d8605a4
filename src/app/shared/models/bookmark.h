#pragma once

#include <QHashFunctions>
#include <QJsonObject>
#include <QString>

namespace qly {

// A topic marked for quick return. In the full list `id` is the bookmark row's id; in the
// per-topic lookup it is the topic's id.
class Bookmark final {
public:
    Bookmark(qint64 id, QString title, qint64 dataId) : m_id(id), m_title(std::move(title)), m_dataId(dataId) {}

    qint64 id() const { return m_id; }
    const QString &title() const { return m_title; }
    qint64 dataId() const { return m_dataId; }

    QString toString() const;
    QJsonObject toJson() const;
    // Fails with a type error (std::invalid_argument) without an integer "id" and "data_id" and a
    // text "title".
    static Bookmark fromJson(const QJsonObject &json);
    friend bool operator==(const Bookmark &, const Bookmark &) = default;

private:
    qint64 m_id;
    QString m_title;
    qint64 m_dataId;
};

size_t qHash(const Bookmark &bookmark, size_t seed = 0);

} // namespace qly
