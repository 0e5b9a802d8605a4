// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "annotation.h"
#include "providers/provider.h"
#include "providers/task.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace qly {

class LocalDb;

// A mark written or taken out: its row, and the topic's body as stored afterwards (nothing when
// the body did not change).
struct MarkChange {
    Annotation annotation;
    std::optional<QString> body;
    // For a mark taken out of the body: the body as it was, so that the change can be undone.
    std::optional<QString> bodyBefore;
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
    // Undoes a removeMark(): the row comes back with its id, and the body as it was if it is
    // still the one the removal wrote (a body changed since keeps its change).
    virtual QCoro::Task<> putBackMark(MarkChange removed) = 0;
};

class LocalDbAnnotationsServiceImpl final : public AnnotationsService {
public:
    explicit LocalDbAnnotationsServiceImpl(std::shared_ptr<LocalDb> db) : m_db(std::move(db)) {}
    QCoro::Task<Annotations> getAnnotationsByData(qint64 topicId) override;
    QCoro::Task<qint64> addAnnotation(Annotation annotation) override;
    QCoro::Task<> deleteAnnotation(Annotation annotation) override;
    QCoro::Task<std::optional<MarkChange>> addMark(Annotation annotation, BodyMarker marker) override;
    QCoro::Task<MarkChange> removeMark(Annotation annotation) override;
    QCoro::Task<> putBackMark(MarkChange removed) override;

private:
    std::shared_ptr<LocalDb> m_db;
};

extern const Provider<AnnotationsService> annotationsServiceProvider;

class EventBus;

// Tells the reader that `removed` was taken off ("Highlight removed") with an Undo that, for a few
// seconds, puts it back through `service`; the lists of marks and the pages showing its topic
// then read it again. A failure to put it back is told, not thrown.
void offerMarkUndo(std::shared_ptr<AnnotationsService> service, const std::shared_ptr<EventBus> &bus,
                   MarkChange removed);

} // namespace qly
