// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/features/annotations/annotation.h"
#include "app/utils/navigation.h"
#include "providers/provider.h"
#include "providers/task.h"

#include <QString>

#include <memory>
#include <optional>

namespace qly {

class EventBus;
class LocalDb;

// A mark taken off from the list of all marks, with what it takes to put it back exactly.
struct TakenMark {
    Annotation annotation;             // the row as it was, its id included
    std::optional<QString> bodyBefore; // the topic's body before, when the mark stood in it
    std::optional<QString> bodyAfter;  // the body written without the mark
};

// Takes marks off and puts them back, row and body in one transaction each. Every stored change
// tells the lists of marks and any page showing the topic to read again.
class MarksController final : public NavigationController {
public:
    MarksController(std::shared_ptr<LocalDb> db, std::shared_ptr<EventBus> bus)
        : m_db(std::move(db)), m_bus(std::move(bus))
    {
    }

    // The row goes and its mark leaves the topic's body; yields what putBack needs.
    QCoro::Task<TakenMark> takeOff(Annotation annotation);
    // The row comes back under its own id (ids are never given twice), and the body as it was,
    // provided nothing has changed the body since; a body changed meanwhile is kept, and the
    // mark is then listed as no longer in its page.
    QCoro::Task<> putBack(TakenMark taken);
    // takeOff as the reader does it: a snackbar then offers for a few seconds to put it back.
    QCoro::Task<> takeOffWithUndo(Annotation annotation);

protected:
    std::shared_ptr<EventBus> eventBus() const override { return m_bus; }
    QString controllerName() const override { return QStringLiteral("MarksController"); }

private:
    std::shared_ptr<LocalDb> m_db;
    std::shared_ptr<EventBus> m_bus;
};

extern const Provider<MarksController> marksControllerProvider;

} // namespace qly
