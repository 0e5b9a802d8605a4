// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "annotation.h"
#include "app/shared/models/note.h"

#include <stdexcept>

namespace qly {

QString storedValue(AnnotationType type)
{
    switch (type) {
    case AnnotationType::bold:
        return QStringLiteral("bold");
    case AnnotationType::italic:
        return QStringLiteral("italic");
    case AnnotationType::strikeThrough:
        return QStringLiteral("strike_through");
    case AnnotationType::underline:
        return QStringLiteral("underline");
    case AnnotationType::highlight:
        break;
    }
    return QStringLiteral("highlight");
}

std::optional<AnnotationType> annotationTypeFromStored(const QString &stored)
{
    for (AnnotationType type : {AnnotationType::bold, AnnotationType::italic, AnnotationType::strikeThrough,
                                AnnotationType::underline, AnnotationType::highlight})
        if (storedValue(type) == stored)
            return type;
    return std::nullopt;
}

QString markClass(AnnotationType type)
{
    return type == AnnotationType::strikeThrough ? QStringLiteral("strikethrough") : storedValue(type);
}

QString displayName(AnnotationType type)
{
    QString name = storedValue(type).replace(QLatin1Char('_'), QLatin1Char(' '));
    name[0] = name[0].toUpper();
    return name;
}

QString Annotation::toString() const
{
    static const char *const names[] = {"bold", "italic", "strikeThrough", "underline", "highlight"};
    return QStringLiteral("Annotation(id: %1, text: %2, type: AnnotationType.%3, dataId: %4, created: %5)")
        .arg(id ? QString::number(*id) : QStringLiteral("null"), text,
             QString::fromLatin1(names[static_cast<int>(type)]), QString::number(dataId),
             created.toString(Qt::ISODateWithMs));
}

QJsonObject Annotation::toJson() const
{
    return QJsonObject{{QStringLiteral("id"), id ? QJsonValue(*id) : QJsonValue(QJsonValue::Null)},
                       {QStringLiteral("text"), text},
                       {QStringLiteral("type"), storedValue(type)},
                       {QStringLiteral("data_id"), dataId},
                       {QStringLiteral("created"), DateTimeConverter::toJson(created)}};
}

Annotation Annotation::fromJson(const QJsonObject &json)
{
    auto isInteger = [](const QJsonValue &v) { return v.isDouble() && v.toDouble() == double(v.toInteger()); };
    const QJsonValue id = json.value(QStringLiteral("id"));
    const QJsonValue text = json.value(QStringLiteral("text"));
    const QJsonValue type = json.value(QStringLiteral("type"));
    const QJsonValue dataId = json.value(QStringLiteral("data_id"));
    const QJsonValue created = json.value(QStringLiteral("created"));
    if (!text.isString() || !type.isString() || !isInteger(dataId) || !isInteger(created))
        throw std::invalid_argument("an annotation needs a text, a type, an integer data_id and created");
    if (!id.isNull() && !id.isUndefined() && !isInteger(id))
        throw std::invalid_argument("an annotation's id is an integer or null");
    const std::optional<AnnotationType> known = annotationTypeFromStored(type.toString());
    if (!known)
        throw std::invalid_argument(("unknown annotation type: " + type.toString()).toStdString());
    Annotation a;
    if (isInteger(id))
        a.id = id.toInteger();
    a.text = text.toString();
    a.type = *known;
    a.dataId = dataId.toInteger();
    a.created = DateTimeConverter::fromJson(created.toInteger());
    return a;
}

size_t qHash(const Annotation &a, size_t seed)
{
    return qHashMulti(seed, a.id.value_or(-1), a.id.has_value(), a.text, static_cast<int>(a.type), a.dataId,
                      a.created.toMSecsSinceEpoch());
}

qsizetype Annotations::indexOf(const Annotation &candidate) const
{
    for (qsizetype i = 0; i < size(); ++i) {
        const Annotation &a = at(i);
        if (a.dataId == candidate.dataId && a.type == candidate.type && a.text.contains(candidate.text))
            return i;
    }
    return QList<Annotation>::indexOf(candidate);
}

} // namespace qly
