// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QJsonObject>
#include <QString>

namespace qly {

// Dates as stored in the user tables: whole milliseconds since the Unix epoch, read back as local
// time with millisecond precision.
struct DateTimeConverter {
    // The range a stored date may take: a hundred million days either side of the epoch.
    static constexpr qint64 maxMilliseconds = 8'640'000'000'000'000;
    // Fails with std::out_of_range outside that range.
    static QDateTime fromJson(qint64 milliseconds);
    // Microseconds since the epoch divided by 1000, truncated.
    static qint64 toJson(const QDateTime &dateTime);
};

// A short text the reader attached to a topic.
class Note final {
public:
    Note(qint64 id, QString text, QDateTime created) : m_id(id), m_text(std::move(text)), m_created(std::move(created))
    {
    }

    qint64 id() const { return m_id; }
    const QString &text() const { return m_text; }
    const QDateTime &created() const { return m_created; }

    QString toString() const;
    QJsonObject toJson() const;
    // Fails with std::invalid_argument without an integer "id" and "date" and a text "text", and
    // with std::out_of_range for a date no calendar holds.
    static Note fromJson(const QJsonObject &json);
    friend bool operator==(const Note &, const Note &) = default;

private:
    qint64 m_id;
    QString m_text;
    QDateTime m_created;
};
size_t qHash(const Note &note, size_t seed = 0);

// The note being written: its text so far and the topic it will be attached to.
class NoteAddState final {
public:
    explicit NoteAddState(qint64 topicId, QString title = {}) : m_title(std::move(title)), m_topicId(topicId) {}

    const QString &title() const { return m_title; }
    qint64 topicId() const { return m_topicId; }
    NoteAddState copyWith(std::optional<QString> title = {}, std::optional<qint64> topicId = {}) const
    {
        return NoteAddState(topicId.value_or(m_topicId), title.value_or(m_title));
    }

    QString toString() const;
    friend bool operator==(const NoteAddState &, const NoteAddState &) = default;

private:
    QString m_title;
    qint64 m_topicId;
};
size_t qHash(const NoteAddState &state, size_t seed = 0);

} // namespace qly
