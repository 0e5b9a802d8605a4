// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "note.h"

#include <stdexcept>

namespace qly {

QDateTime DateTimeConverter::fromJson(qint64 milliseconds)
{
    if (milliseconds > maxMilliseconds || milliseconds < -maxMilliseconds)
        throw std::out_of_range("a stored date lies outside the calendar");
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::LocalTime);
}

qint64 DateTimeConverter::toJson(const QDateTime &dateTime)
{
    // QDateTime keeps milliseconds: its microseconds divided by 1000 are exactly those.
    return dateTime.toMSecsSinceEpoch();
}

QString Note::toString() const
{
    return QStringLiteral("Note(id: %1, text: %2, created: %3)")
        .arg(QString::number(m_id), m_text, m_created.toString(Qt::ISODateWithMs));
}

QJsonObject Note::toJson() const
{
    return QJsonObject{{QStringLiteral("id"), m_id},
                       {QStringLiteral("text"), m_text},
                       {QStringLiteral("date"), DateTimeConverter::toJson(m_created)}};
}

Note Note::fromJson(const QJsonObject &json)
{
    const QJsonValue id = json.value(QStringLiteral("id"));
    const QJsonValue text = json.value(QStringLiteral("text"));
    const QJsonValue date = json.value(QStringLiteral("date"));
    auto isInteger = [](const QJsonValue &v) { return v.isDouble() && v.toDouble() == double(v.toInteger()); };
    if (!isInteger(id) || !isInteger(date) || !text.isString())
        throw std::invalid_argument("a note needs an integer id and date and a text");
    return Note(id.toInteger(), text.toString(), DateTimeConverter::fromJson(date.toInteger()));
}

size_t qHash(const Note &note, size_t seed)
{
    return qHashMulti(seed, note.id(), note.text(), note.created().toMSecsSinceEpoch());
}

QString NoteAddState::toString() const
{
    return QStringLiteral("NoteAddState(title: %1, topicId: %2)").arg(m_title, QString::number(m_topicId));
}

size_t qHash(const NoteAddState &state, size_t seed)
{
    return qHashMulti(seed, state.title(), state.topicId());
}

} // namespace qly
