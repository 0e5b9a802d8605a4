#include "annotation.h"
#include "app/shared/services/local_db.h"

#include <stdexcept>

namespace qly {

const Provider<AnnotationsService> annotationsServiceProvider{
    QStringLiteral("annotationsServiceProvider"),
    [](Ref &ref) { return std::make_shared<LocalDbAnnotationsServiceImpl>(ref.watch(localDbProvider)); }};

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

QString Annotation::toString() const
{
    static const char *const names[] = {"bold", "italic", "strikeThrough", "underline", "highlight"};
    return QStringLiteral("Annotation(id: %1, text: %2, type: AnnotationType.%3, dataId: %4, created: %5)")
        .arg(id ? QString::number(*id) : QStringLiteral("null"), text,
             QString::fromLatin1(names[static_cast<int>(type)]), QString::number(dataId), created.toString(Qt::ISODateWithMs));
}

QCoro::Task<Annotations> LocalDbAnnotationsServiceImpl::getAnnotationsByData(qint64 topicId)
{
    const DbRows rows = co_await m_db->getRows(LocalDbTableNames::annotation, QStringLiteral("data_id = ?"),
                                               QVariantList() << topicId);
    Annotations annotations;
    for (const DbRow &row : rows) {
        const auto type = annotationTypeFromStored(row.value(QStringLiteral("type")).toString());
        if (!type)
            throw std::invalid_argument("unknown annotation type");
        Annotation a;
        a.id = row.value(QStringLiteral("id")).toLongLong();
        a.text = row.value(QStringLiteral("text")).toString();
        a.type = *type;
        a.dataId = row.value(QStringLiteral("data_id")).toLongLong();
        a.created = QDateTime::fromMSecsSinceEpoch(row.value(QStringLiteral("created")).toLongLong());
        annotations << a;
    }
    co_return annotations;
}

} // namespace qly
