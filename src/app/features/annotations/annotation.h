// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace qly {

enum class AnnotationType { bold, italic, strikeThrough, underline, highlight };
// The text written to the type column ("strike_through").
QString storedValue(AnnotationType type);
// The first type, in declaration order, whose stored value is exactly `stored`.
std::optional<AnnotationType> annotationTypeFromStored(const QString &stored);
// The class of the mark element in a topic's body, which the renderer styles.
QString markClass(AnnotationType type);
// The stored value as the reader reads it: "_" as spaces, the first letter upper-cased.
QString displayName(AnnotationType type);
// The attribute of a mark element that holds its annotation's id.
inline constexpr auto annotationIdAttribute = "data-annotation";
// The name of the anchor a rendered page puts at the start of a mark, for scrolling to it.
inline QString markAnchor(qint64 annotationId)
{
    return QStringLiteral("mark-%1").arg(annotationId);
}

// A mark on a topic's text; the mark itself lives in the topic's body.
struct Annotation {
    std::optional<qint64> id;
    QString text;
    AnnotationType type = AnnotationType::highlight;
    qint64 dataId = 0;
    QDateTime created;

    QString toString() const;
    // The row's columns: "id" (null without one), "text", "type" (the stored value), "data_id",
    // "created" (milliseconds since the epoch).
    QJsonObject toJson() const;
    // Fails with std::invalid_argument without "text", "type", "data_id" and "created", or with
    // a type no stored value names.
    static Annotation fromJson(const QJsonObject &json);
    friend bool operator==(const Annotation &, const Annotation &) = default;
};
size_t qHash(const Annotation &annotation, size_t seed = 0);

// A list of annotations in which an annotation counts as present when one of the same topic and
// type covers its text: asking again about a piece of a mark finds the mark.
class Annotations : public QList<Annotation> {
public:
    using QList<Annotation>::QList;
    Annotations(const QList<Annotation> &list) : QList<Annotation>(list) {}

    // Covered by an element of the same topic and type whose text holds the candidate's, or else
    // equal to an element.
    bool contains(const Annotation &candidate) const { return indexOf(candidate) >= 0; }
    // The first covering element, or else the first equal one; -1 for none.
    qsizetype indexOf(const Annotation &candidate) const;
    Annotations toList() const { return Annotations(static_cast<const QList<Annotation> &>(*this)); }
};

// Makes the body that carries a new mark out of the topic's body as stored at that moment and the
// id of the mark's row; nothing when the mark lands on no stored text. It runs on the database's
// thread inside the transaction that writes both, so it is a pure function of its inputs.
using BodyMarker = std::function<std::optional<QString>(const QString &storedBody, qint64 annotationId)>;

} // namespace qly
