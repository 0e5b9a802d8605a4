#pragma once

#include "providers/provider.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include "providers/task.h"

#include <optional>

namespace qly {

class LocalDb;

enum class AnnotationType { bold, italic, strikeThrough, underline, highlight };
// The text written to the type column ("strike_through").
QString storedValue(AnnotationType type);
std::optional<AnnotationType> annotationTypeFromStored(const QString &stored);

// A mark on a topic's text; the mark itself lives in the topic's body.
struct Annotation {
    std::optional<qint64> id;
    QString text;
    AnnotationType type = AnnotationType::highlight;
    qint64 dataId = 0;
    QDateTime created;

    QString toString() const;
    friend bool operator==(const Annotation &, const Annotation &) = default;
};

using Annotations = QList<Annotation>;

class AnnotationsService {
public:
    virtual ~AnnotationsService() = default;
    virtual QCoro::Task<Annotations> getAnnotationsByData(qint64 topicId) = 0;
};

class LocalDbAnnotationsServiceImpl final : public AnnotationsService {
public:
    explicit LocalDbAnnotationsServiceImpl(std::shared_ptr<LocalDb> db) : m_db(std::move(db)) {}
    QCoro::Task<Annotations> getAnnotationsByData(qint64 topicId) override;

private:
    std::shared_ptr<LocalDb> m_db;
};

extern const Provider<AnnotationsService> annotationsServiceProvider;

} // namespace qly
