// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "providers/provider.h"

#include <QObject>

#include <memory>

namespace qly {

class HomeController;
class ReaderSettings;

// Keeps the workspace's tabs for the next start while the reader asks for it: on every change
// of the tabs or of the selected page, and at the start opens the kept ones again, leaving out
// the topics that are no longer in the content.
class TabMemory final : public QObject {
    Q_OBJECT
public:
    TabMemory(ProviderContainer container, std::shared_ptr<HomeController> home, QObject *parent = nullptr);

private:
    QCoro::Task<> reopen();
    void keep();

    ProviderContainer m_container;
    std::shared_ptr<HomeController> m_home;
    std::shared_ptr<ReaderSettings> m_settings;
    bool m_reopening = false;
    Subscription m_stateSubscription;
    Subscription m_pageSubscription;
};

} // namespace qly
