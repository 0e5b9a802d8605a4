// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "home_view_notes_sidebar.h"
#include "home_controller.h"
#include "workspace_slots.h"

#include "app/utils/constants.h"
#include "app/utils/theme.h"

#include <QFrame>
#include <QPainter>
#include <QVBoxLayout>

namespace qly {

HomeViewNotesSidebar::HomeViewNotesSidebar(ProviderContainer container, QWidget *parent)
    : QWidget(parent), m_container(std::move(container)), m_home(m_container.read(homeControllerProvider)),
      m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("notesSidebar"));
    setAutoFillBackground(false);
    QPalette colours = palette();
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        colours.setColor(role, textColour());
    setPalette(colours);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    const auto &slots = *m_container.read(workspaceSlotsProvider);
    if (slots.notesHeader)
        m_layout->addWidget(slots.notesHeader(m_container));
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(dividerColour().name()));
    m_layout->addWidget(line);
    m_holder = new QWidget(this);
    auto *holderLayout = new QVBoxLayout(m_holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_holder, 1);
    m_stateSubscription = m_home->addListener([this](const HomeState &) { follow(); });
    m_pageSubscription = m_home->addPageListener([this](int) { follow(); });
}

void HomeViewNotesSidebar::follow()
{
    // A closed panel keeps what it showed (it may still be fading out) and catches up when it opens,
    // so switching tabs does not read notes nobody sees.
    if (!m_home->state().notesSidebarOpen)
        return;
    const std::optional<qint64> topic = m_home->state().currentSelectedTopic(m_home->selectedPage());
    if (m_followed && topic == m_topic)
        return;
    m_followed = true;
    m_topic = topic;
    delete m_topicContent;
    if (m_entry)
        m_entry->setVisible(topic.has_value());
    if (!topic)
        return;
    const auto &slots = *m_container.read(workspaceSlotsProvider);
    if (slots.notes) {
        m_topicContent = slots.notes(m_container, *topic);
        m_holder->layout()->addWidget(m_topicContent);
        m_topicContent->show();
    }
    if (m_entry) {
        m_entry->setProperty("topicId", *topic);
    } else if (slots.notesEntry) {
        m_entry = slots.notesEntry(m_container, *topic);
        m_layout->addWidget(m_entry);
    }
}

QColor HomeViewNotesSidebar::background()
{
    const ColorScheme &scheme = AppTheme::scheme();
    return tintColor(scheme.surface, 0.08, scheme.primary);
}

QColor HomeViewNotesSidebar::textColour()
{
    return AppTheme::scheme().onSurface;
}

QColor HomeViewNotesSidebar::dividerColour()
{
    return AppTheme::scheme().outlineVariant;
}

void HomeViewNotesSidebar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), background());
}

} // namespace qly
