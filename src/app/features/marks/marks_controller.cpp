// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "marks_controller.h"
#include "app/features/annotations/annotations_service.h"
#include "app/features/annotations/marks_list.h"
#include "app/shared/services/local_db.h"
#include "app/utils/event_bus.h"

namespace qly {

const Provider<MarksController> marksControllerProvider{
    QStringLiteral("marksControllerProvider"),
    [](Ref &ref) { return std::make_shared<MarksController>(ref.read(localDbProvider), ref.read(eventBusProvider)); }};

QCoro::Task<TakenMark> MarksController::takeOff(Annotation annotation)
{
    auto bus = m_bus;
    if (!annotation.id)
        co_return TakenMark{annotation, std::nullopt, std::nullopt}; // names no row
    LocalDbAnnotationsServiceImpl annotations(m_db);
    const MarkChange removed = co_await annotations.removeMark(annotation);
    bus->emit(AnnotationRefreshEvent());
    bus->emit(MarksChangedEvent(removed.annotation.dataId));
    co_return TakenMark{removed.annotation, removed.bodyBefore, removed.body};
}

QCoro::Task<> MarksController::putBack(TakenMark taken)
{
    auto db = m_db;
    auto bus = m_bus;
    if (!taken.annotation.id)
        co_return;
    LocalDbAnnotationsServiceImpl annotations(db);
    // Named first: GCC 12 destroys a temporary in a co_await expression twice.
    MarkChange removed{taken.annotation, taken.bodyAfter, taken.bodyBefore};
    co_await annotations.putBackMark(std::move(removed));
    bus->emit(AnnotationRefreshEvent());
    bus->emit(MarksChangedEvent(taken.annotation.dataId));
}

QCoro::Task<> MarksController::takeOffWithUndo(Annotation annotation)
{
    auto bus = m_bus;
    auto db = m_db;
    const TakenMark taken = co_await takeOff(annotation);
    offerMarkUndo(std::make_shared<LocalDbAnnotationsServiceImpl>(db), bus,
                  MarkChange{taken.annotation, taken.bodyAfter, taken.bodyBefore});
}

} // namespace qly
