// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "reference_view.h"
#include "page_links.h"
#include "app/features/html_view/html_view.h"
#include "app/features/topic/topic_service.h"
#include "app/shared/views/app_loading_indicator.h"
#include "app/shared/views/layout_views.h"
#include "app/shared/views/route_stack.h"
#include "app/utils/exception.h"
#include "app/utils/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qly {

ReferenceView::ReferenceView(ProviderContainer container, qint64 id, QWidget *parent)
    : QWidget(parent), m_container(std::move(container)), m_id(id), m_body(new QWidget)
{
    setObjectName(QStringLiteral("referenceView"));
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("referenceCard"));
    frame->setAttribute(Qt::WA_StyledBackground);
    frame->setStyleSheet(QStringLiteral("#referenceCard { background: %1; border-radius: 16px; }")
                             .arg(AppTheme::scheme().surface.name()));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 16, 16, 8);
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_body);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *close = new QPushButton(QStringLiteral("Close"));
    close->setFlat(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: 600; padding: 8px 16px; border: none; }")
                             .arg(AppTheme::scheme().primary.name()));
    connect(close, &QPushButton::clicked, this, [this] {
        if (RouteStack *routeStack = RouteStack::nearestAbove(parentWidget()))
            routeStack->pop();
    });
    buttons->addWidget(close);
    column->addLayout(buttons);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addWidget(new DialogWrapper(frame));
    setMinimumWidth(360);

    m_subscription = m_container.listen(referenceByIdProvider(id), [this](const auto &) { showState(); });
    showState();
}

ReferenceView::~ReferenceView() = default;

void ReferenceView::showState()
{
    const AsyncValue<Reference> value = m_container.read(referenceByIdProvider(m_id));
    delete m_content;
    if (value.isLoading()) {
        m_content = new AppLoadingIndicator;
    } else if (value.hasError()) {
        auto *label = new QLabel(errorText(value.error()));
        label->setWordWrap(true);
        m_content = label;
    } else {
        const Reference &reference = value.value();
        auto *view = new HtmlView(m_container, PageKey{PageKind::reference, m_id},
                                  QStringLiteral("<h2>") + reference.name().toHtmlEscaped() + QStringLiteral("</h2>") +
                                      reference.body(),
                                  pageLinks(m_container, this));
        if (view->page())
            view->page()->fitContent(480);
        m_content = view;
    }
    m_body->layout()->addWidget(m_content);
    adjustSize();
}

} // namespace qly
