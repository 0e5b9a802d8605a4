// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QHashFunctions>
#include <QJsonObject>
#include <QString>

namespace qly {

// A topic marked for quick return. In the full list `id` is the bookmark row's id; in the
// per-topic lookup it is the topic's id. `removed`: the topic is no longer in the encyclopedia
// (an update deleted or renumbered it); `title` is then the one it had.
class Bookmark final {
public:
    Bookmark(qint64 id, QString title, qint64 dataId, bool removed = false)
        : m_id(id), m_title(std::move(title)), m_dataId(dataId), m_removed(removed)
    {
    }

    qint64 id() const { return m_id; }
    const QString &title() const { return m_title; }
    qint64 dataId() const { return m_dataId; }
    bool removed() const { return m_removed; }

    QString toString() const;
    QJsonObject toJson() const;
    // Fails with a type error (std::invalid_argument) without an integer "id" and "data_id" and a
    // text "title". "removed" is optional (false, 0 or absent: the topic is there).
    static Bookmark fromJson(const QJsonObject &json);
    friend bool operator==(const Bookmark &, const Bookmark &) = default;

private:
    qint64 m_id;
    QString m_title;
    qint64 m_dataId;
    bool m_removed;
};

size_t qHash(const Bookmark &bookmark, size_t seed = 0);

} // namespace qly
