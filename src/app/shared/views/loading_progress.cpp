// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "loading_progress.h"
#include "circular_progress_indicator.h"
#include "app/utils/theme.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVariantAnimation>

#include <algorithm>

namespace qly {

LoadingProgress::LoadingProgress(std::shared_ptr<ProgressObservable> progress,
                                 std::shared_ptr<MessageObservable> message, QWidget *parent)
    : QFrame(parent), m_progress(std::move(progress)), m_message(std::move(message)),
      m_indicator(new CircularProgressIndicator(80, 2, this)), m_label(new QLabel(this)),
      m_resize(new QVariantAnimation(this))
{
    // The card's size follows its message; a change moves it over 300 ms.
    m_resize->setDuration(resizeMs);
    m_resize->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_resize, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_shown = value.toSize();
        setFixedSize(m_shown);
    });
    setObjectName(QStringLiteral("loadingCard"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("#loadingCard { background: %1; border-radius: 12px; }").arg(AppTheme::scheme().surface.name()));
    m_indicator->setShowPercentage(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 16, 10);
    layout->setSpacing(8);
    layout->addWidget(m_indicator);
    m_label->setWordWrap(true);
    m_label->setFont(AppTheme::font(11));
    layout->addWidget(m_label, 1);
    m_progressSubscription = m_progress->subscribe([this](const auto &) { refresh(); });
    m_messageSubscription = m_message->subscribe([this](const auto &) { refresh(); });
    refresh();
}

LoadingProgress *LoadingProgress::simple(QWidget *parent)
{
    return new LoadingProgress(std::make_shared<ProgressObservable>(), std::make_shared<MessageObservable>(), parent);
}

QString LoadingProgress::messageText() const
{
    return m_label->text();
}

QSize LoadingProgress::sizeHint() const
{
    return m_shown;
}

void LoadingProgress::refresh()
{
    m_indicator->setValue(m_progress->value());
    const QString text = m_message->value().value_or(QStringLiteral("Please wait"));
    // At most two lines, cut with an ellipsis.
    const QFontMetrics metrics(m_label->font());
    const int width = 400 - 80 - 8 - 26;
    QString shown = text;
    if (metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, text).height() > 2 * metrics.lineSpacing())
        shown = metrics.elidedText(text, Qt::ElideRight, width * 2 - metrics.averageCharWidth() * 4);
    m_label->setText(shown);
    m_label->setToolTip(shown == text ? QString() : text);
    // At most 400 x 100: the ring, the gap and the message's own width.
    const int labelWidth = std::min(width, metrics.horizontalAdvance(shown.section(QLatin1Char('\n'), 0, 0)) + 2);
    const QSize target(std::min(400, 10 + 80 + 8 + labelWidth + 16), 100);
    if (target == m_target)
        return;
    m_target = target;
    if (m_shown.isEmpty() || !isVisible()) { // the first size is taken at once
        m_resize->stop();
        m_shown = target;
        setFixedSize(target);
        return;
    }
    m_resize->stop();
    m_resize->setStartValue(m_shown);
    m_resize->setEndValue(target);
    m_resize->start();
}

} // namespace qly
