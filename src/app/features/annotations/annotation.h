#pragma once

#include "providers/provider.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QString>

#include "providers/task.h"

#include <functional>
#include <optional>

namespace qly {

class LocalDb;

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

// A mark written or taken out: its row, and the topic's body as stored afterwards (nothing when
// the body did not change).
struct MarkChange {
    Annotation annotation;
    std::optional<QString> body;
};

class AnnotationsService {
public:
    virtual ~AnnotationsService() = default;
    virtual QCoro::Task<Annotations> getAnnotationsByData(qint64 topicId) = 0;
    // Stores the annotation (the database gives the id when it has none); yields the row's id.
    virtual QCoro::Task<qint64> addAnnotation(Annotation annotation) = 0;
    virtual QCoro::Task<> deleteAnnotation(Annotation annotation) = 0;
    // The row and the marked body in one transaction, the body read and written inside it: no
    // mark is ever written into an older body than the stored one. Nothing is stored when the
    // marker marks nothing (then nothing is yielded) or fails (then its failure is passed on).
    virtual QCoro::Task<std::optional<MarkChange>> addMark(Annotation annotation, BodyMarker marker) = 0;
    // The row goes and its marks leave the stored body, in one transaction. A row whose mark is
    // no longer in the body (an update rewrote the text) still goes; `body` is then nothing.
    virtual QCoro::Task<MarkChange> removeMark(Annotation annotation) = 0;
};

class LocalDbAnnotationsServiceImpl final : public AnnotationsService {
public:
    explicit LocalDbAnnotationsServiceImpl(std::shared_ptr<LocalDb> db) : m_db(std::move(db)) {}
    QCoro::Task<Annotations> getAnnotationsByData(qint64 topicId) override;
    QCoro::Task<qint64> addAnnotation(Annotation annotation) override;
    QCoro::Task<> deleteAnnotation(Annotation annotation) override;
    QCoro::Task<std::optional<MarkChange>> addMark(Annotation annotation, BodyMarker marker) override;
    QCoro::Task<MarkChange> removeMark(Annotation annotation) override;

private:
    std::shared_ptr<LocalDb> m_db;
};

extern const Provider<AnnotationsService> annotationsServiceProvider;

} // namespace qly
