// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "updates_view.h"
#include "updates_controller.h"
#include "app/shared/views/buttons.h"
#include "app/utils/zone.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace qly {

UpdatesView::UpdatesView(ProviderContainer container, QWidget *parent)
    : QWidget(parent), m_button(filledButton(QStringLiteral("Download Updates"), this))
{
    setObjectName(QStringLiteral("updatesView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(m_button);
    layout->addStretch(1);
    connect(m_button, &QPushButton::clicked, this, [container] {
        // The overlay and the snackbars tell the reader how it went.
        spawn([](std::shared_ptr<UpdatesController> updates) -> QCoro::Task<> {
            try {
                co_await updates->downloadUpdates();
            } catch (...) {
            }
        }(container.read(updatesControllerProvider)));
    });
}

} // namespace qly
