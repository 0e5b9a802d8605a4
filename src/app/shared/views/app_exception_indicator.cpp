// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app_exception_indicator.h"
#include "app/utils/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qly {

AppExceptionIndicator::AppExceptionIndicator(const QString &title, const QString &message, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 32, 16, 32);
    layout->setSpacing(0);
    layout->addStretch();
    m_title = new QLabel(title.isEmpty() ? QStringLiteral("Something went wrong") : title, this);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_title->setFont(AppTheme::font(17, QFont::Normal));
    layout->addWidget(m_title);
    if (!message.isEmpty()) {
        layout->addSpacing(16);
        m_message = new QLabel(message, this);
        m_message->setObjectName(QStringLiteral("message"));
        m_message->setAlignment(Qt::AlignCenter);
        m_message->setWordWrap(true);
        m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(m_message);
    }
    layout->addStretch();
}

QString AppExceptionIndicator::title() const
{
    return m_title->text();
}

QString AppExceptionIndicator::message() const
{
    return m_message ? m_message->text() : QString();
}

} // namespace qly
