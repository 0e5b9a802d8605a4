// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "marks_view.h"
#include "marks_controller.h"
#include "app/features/topic/topic_controller.h"
#include "app/shared/workspace/workspace.h"
#include "app/utils/event_bus.h"
#include "app/utils/navigation_event.h"
#include "app/utils/theme.h"
#include "app/utils/zone.h"

#include <QListView>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace qly {

// ------------------------------------------------------------------ MarksView

QString MarksView::secondLine(const MarkEntry &entry)
{
    const QString kind = displayName(entry.annotation.type);
    if (entry.topicRemoved)
        return QStringLiteral("%1 \u00b7 %2").arg(kind, removedTopicMark());
    if (!entry.placed)
        return QStringLiteral("%1 \u00b7 %2 \u2014 %3").arg(kind, entry.topicTitle, unplacedMark());
    return QStringLiteral("%1 \u00b7 %2").arg(kind, entry.topicTitle);
}

MarksView::MarksView(ProviderContainer container, QWidget *parent)
    : NoteRowsView(std::move(container), NoteRowDelegate::Lines::one, AppTheme::font(10),
                   QStringLiteral("No marks yet: select text in a topic and choose Highlight, Bold, Italic, Underline "
                                  "or Strike through from its menu"),
                   QStringLiteral("Remove this mark"), parent)
{
    setObjectName(QStringLiteral("marksView"));
    list()->viewport()->setCursor(Qt::PointingHandCursor);
    list()->setUniformItemSizes(true); // one line each: ten thousand marks lay out at once
    list()->setAccessibleName(QStringLiteral("Marks"));
    m_openingEnds.setSingleShot(true);
    m_openingEnds.setInterval(10000);
    connect(&m_openingEnds, &QTimer::timeout, this, [this] { m_opening = Subscription(); });
    m_subscription = m_container.listen(
        allMarksProvider,
        [this](const AsyncValue<QList<MarkEntry>> &value) {
            if (value.hasValue()) {
                m_entries.clear();
                m_entries.reserve(value.value().size());
                for (const MarkEntry &entry : value.value())
                    m_entries.insert(entry.annotation.id.value_or(0), entry);
            }
            showValue<MarkEntry>(value, [](const MarkEntry &entry) {
                return NoteRowData{entry.annotation.id.value_or(0), entry.annotation.text, secondLine(entry)};
            });
        },
        true);
}

void MarksView::deleteRow(qint64 annotationId)
{
    const auto found = m_entries.constFind(annotationId);
    if (found == m_entries.cend())
        return;
    auto marks = m_container.read(marksControllerProvider);
    const Annotation annotation = found->annotation;
    spawn(marks->runAsync([marks, annotation](NavigationController::Progress, NavigationController::Message)
                              -> QCoro::Task<> { co_await marks->takeOffWithUndo(annotation); },
                          QStringLiteral("takeOffMark"), false));
}

void MarksView::tapRow(qint64 annotationId)
{
    const auto found = m_entries.constFind(annotationId);
    if (found == m_entries.cend())
        return;
    const MarkEntry entry = *found;
    auto bus = m_container.read(eventBusProvider);
    if (entry.topicRemoved) {
        bus->emit(NavigationEvent::snackBar(AppSnackbar::text(
            QStringLiteral("The topic of this mark is no longer in the encyclopedia, so there is nothing to open"),
            AppSnackbarType::error)));
        return;
    }
    const qint64 topicId = entry.annotation.dataId;
    // The topic's controller is made (and kept) here first, so the scroll asked of it now is the
    // one its page meets once it is shown.
    m_opening = m_container.listen(topicControllerProvider(topicId), [](const auto &) {});
    m_openingEnds.start();
    auto topic = m_container.read(topicControllerProvider(topicId));
    m_container.read(workspaceProvider)->openTopic(topicId);
    if (entry.placed)
        topic->scrollTo(markAnchor(annotationId));
    else
        bus->emit(NavigationEvent::snackBar(
            AppSnackbar::text(QStringLiteral("The words of this mark are no longer in the page (an update rewrote it)"),
                              AppSnackbarType::error)));
}

// ------------------------------------------------------------------ NotesAndMarksPanel

NotesAndMarksPanel::NotesAndMarksPanel(ProviderContainer container, QWidget *parent)
    : QWidget(parent), m_container(std::move(container)), m_tabs(new QTabBar(this)), m_pages(new QStackedWidget(this)),
      m_notes(new NotesView(m_container, m_pages))
{
    setObjectName(QStringLiteral("notesAndMarksPanel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tabs->setObjectName(QStringLiteral("notesAndMarksTabs"));
    m_tabs->addTab(QStringLiteral("Notes"));
    m_tabs->addTab(QStringLiteral("Marks"));
    m_tabs->setTabToolTip(1, QStringLiteral("Your highlights and other marks, by topic"));
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(false);
    m_tabs->setFocusPolicy(Qt::TabFocus);
    layout->addWidget(m_tabs);
    layout->addWidget(m_pages, 1);
    m_pages->addWidget(m_notes);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (index == 1 && !m_marks) {
            m_marks = new MarksView(m_container, m_pages);
            m_pages->addWidget(m_marks);
        }
        m_pages->setCurrentWidget(index == 1 ? static_cast<QWidget *>(m_marks) : m_notes);
    });
}

} // namespace qly
