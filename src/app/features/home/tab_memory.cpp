// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "tab_memory.h"
#include "home_controller.h"
#include "tab_controller.h"
#include "app/features/topic/topic_service.h"
#include "app/shared/services/reader_settings.h"
#include "app/utils/logger.h"
#include "app/utils/zone.h"

#include <QPointer>

namespace qly {

TabMemory::TabMemory(ProviderContainer container, std::shared_ptr<HomeController> home, QObject *parent)
    : QObject(parent), m_container(std::move(container)), m_home(std::move(home)),
      m_settings(m_container.read(readerSettingsProvider))
{
    m_stateSubscription = m_home->addListener([this](const HomeState &) { keep(); }, false);
    m_pageSubscription = m_home->addPageListener([this](int) { keep(); });
    if (m_settings->reopenTabs() && !m_settings->keptTabs().topics.isEmpty() && m_home->state().openedTabs.isEmpty())
        spawn(reopen());
}

void TabMemory::keep()
{
    if (m_reopening || !m_settings->reopenTabs())
        return;
    ReaderSettings::KeptTabs tabs;
    for (const OpenedTab &tab : m_home->state().openedTabs)
        tabs.topics << tab.openedTopic();
    tabs.selectedPage = std::clamp(m_home->selectedPage(), 0, static_cast<int>(tabs.topics.size()));
    m_settings->keepTabs(tabs);
}

QCoro::Task<> TabMemory::reopen()
{
    QPointer<TabMemory> self(this);
    const ReaderSettings::KeptTabs kept = m_settings->keptTabs();
    auto topics = m_container.read(topicServiceProvider);
    auto home = m_home;
    m_reopening = true;
    QList<qint64> present;
    int selected = 0;
    for (qsizetype i = 0; i < kept.topics.size(); ++i) {
        bool exists = false;
        try {
            exists = co_await topics->isTopic(kept.topics.at(i));
        } catch (...) {
            logError(QStringLiteral("A kept tab could not be checked"), std::current_exception());
        }
        if (exists)
            present << kept.topics.at(i);
        if (kept.selectedPage == i + 1)
            selected = static_cast<int>(present.size()); // the page of the nearest kept tab
    }
    if (!self)
        co_return;
    if (home->state().openedTabs.isEmpty() && !present.isEmpty()) // the reader opened nothing meanwhile
        home->restoreTabs(present, selected);
    m_reopening = false;
    keep();
}

} // namespace qly
