// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "circular_progress_indicator.h"
#include "app/utils/theme.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace qly {

CircularProgressIndicator::CircularProgressIndicator(int diameter, int stroke, QWidget *parent)
    : QWidget(parent), m_diameter(diameter), m_stroke(stroke), m_spin(new QVariantAnimation(this))
{
    setFixedSize(diameter, diameter);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(1.0);
    m_spin->setDuration(1400);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_phase = v.toReal();
        update();
    });
}

void CircularProgressIndicator::setValue(std::optional<double> value)
{
    if (value)
        value = std::clamp(*value, 0.0, 1.0);
    m_value = value;
    updateAnimation();
    update();
}

void CircularProgressIndicator::setShowPercentage(bool show)
{
    m_showPercentage = show;
    update();
}

QString CircularProgressIndicator::centreText() const
{
    if (!m_showPercentage || !m_value)
        return {};
    // Cut towards zero: 0.999 is 99%, not 100%.
    return QString::number(static_cast<int>(std::trunc(*m_value * 100.0))) + QLatin1Char('%');
}

void CircularProgressIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateAnimation();
}

void CircularProgressIndicator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_spin->stop();
}

void CircularProgressIndicator::updateAnimation()
{
    if (!m_value && isVisible()) {
        if (m_spin->state() != QAbstractAnimation::Running)
            m_spin->start();
    } else {
        m_spin->stop();
    }
}

void CircularProgressIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = AppTheme::scheme().primary;
    const qreal inset = m_stroke / 2.0 + 0.5;
    const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);

    QPen track(AppTheme::tintAlpha(colour, 0.15), m_stroke);
    painter.setPen(track);
    painter.drawEllipse(ring);

    QPen pen(colour, m_stroke, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    if (m_value) {
        painter.drawArc(ring, 90 * 16, static_cast<int>(-*m_value * 360.0 * 16));
    } else {
        // A sweeping arc whose length breathes while it turns.
        const qreal start = 90.0 - m_phase * 720.0;
        const qreal span = 40.0 + 230.0 * (0.5 - 0.5 * std::cos(m_phase * 2.0 * M_PI));
        painter.drawArc(ring, static_cast<int>(start * 16), static_cast<int>(-span * 16));
    }
    const QString text = centreText();
    if (!text.isEmpty()) {
        painter.setPen(AppTheme::scheme().onBackground);
        painter.setFont(AppTheme::font(std::max(8.0, m_diameter / 6.0), QFont::Medium));
        painter.drawText(rect(), Qt::AlignCenter, text);
    }
}

} // namespace qly
