// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "layout_views.h"
#include "app/utils/breakpoints.h"
#include "app/utils/constants.h"

#include <QBoxLayout>
#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>

namespace qly {

QScrollArea *transparentScroller(const QString &name, QWidget *content, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(name);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("#%1, #%1 > QWidget > QWidget { background: transparent; }").arg(name));
    scroll->setWidget(content);
    return scroll;
}

DialogWrapper::DialogWrapper(QWidget *child, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    child->setParent(this);
    child->setMaximumWidth(maxWidth);
    child->setSizePolicy(QSizePolicy::Expanding, child->sizePolicy().verticalPolicy());
    // Centred: the child takes the width up to its maximum, the rest is shared on both sides.
    layout->addStretch(0);
    layout->addWidget(child, 1);
    layout->addStretch(0);
}

AdaptiveRowColumn::AdaptiveRowColumn(const QList<QWidget *> &children, Qt::Alignment mainAxisAlignment,
                                     Qt::Alignment crossAxisAlignment, QWidget *parent)
    : QWidget(parent), m_children(children), m_main(mainAxisAlignment), m_cross(crossAxisAlignment),
      m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *child : m_children)
        child->setParent(this);
    relayout();
}

bool AdaptiveRowColumn::isRow() const
{
    return m_layout->direction() == QBoxLayout::LeftToRight;
}

bool AdaptiveRowColumn::event(QEvent *event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
        relayout();
    return QWidget::event(event);
}

void AdaptiveRowColumn::relayout()
{
    const bool row = isLargeScreen(this);
    const auto direction = row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_layout->direction() == direction && m_layout->count() == m_children.size())
        return;
    while (m_layout->count())
        delete m_layout->takeAt(0);
    m_layout->setDirection(direction);
    for (QWidget *child : m_children)
        m_layout->addWidget(child, 0, row ? (m_main & Qt::AlignHorizontal_Mask) : (m_cross & Qt::AlignHorizontal_Mask));
}

QColor CardWithoutElevation::colour()
{
    const ColorScheme &scheme = AppTheme::scheme();
    return tintColor(scheme.surface, 0.1, scheme.surfaceTint.isValid() ? scheme.surfaceTint : scheme.primary);
}

CardWithoutElevation::CardWithoutElevation(QWidget *child, QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, colour());
    setPalette(p);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
}

Gap::Gap(int size, QWidget *parent) : QWidget(parent)
{
    setFixedSize(size, size);
}

AdaptiveMultiDirectionScroll::AdaptiveMultiDirectionScroll(QWidget *child, QWidget *parent) : QScrollArea(parent)
{
    setWidget(child);
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

RunAnimation::RunAnimation(std::function<void(qreal)> builder, bool run, QObject *parent)
    : QObject(parent), m_builder(std::move(builder)), m_animation(new QVariantAnimation(this)), m_run(run),
      m_value(run ? 1.0 : 0.0)
{
    m_animation->setDuration(durationMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_value = v.toReal();
        m_builder(m_value);
    });
    m_builder(m_value);
}

void RunAnimation::setRun(bool run)
{
    if (run == m_run)
        return;
    m_run = run;
    m_animation->stop();
    m_animation->setStartValue(m_value);
    m_animation->setEndValue(run ? 1.0 : 0.0);
    m_animation->setDuration(static_cast<int>(durationMs * std::abs((run ? 1.0 : 0.0) - m_value)));
    m_animation->start();
}

FadeSlideTransition::FadeSlideTransition(QWidget *child, QPoint offset)
    : m_child(child), m_offset(offset), m_effect(new QGraphicsOpacityEffect(child))
{
    child->setGraphicsEffect(m_effect);
}

qreal FadeSlideTransition::opacityAt(qreal t)
{
    return QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(std::clamp(t / 0.7, 0.0, 1.0));
}

qreal FadeSlideTransition::slideAt(qreal t)
{
    return QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(std::clamp(t / 0.8, 0.0, 1.0));
}

void FadeSlideTransition::apply(qreal t, QPoint home)
{
    m_effect->setOpacity(opacityAt(t));
    const qreal s = slideAt(t);
    m_child->move(home + QPoint(qRound(m_offset.x() * (1.0 - s)), qRound(m_offset.y() * (1.0 - s))));
}

SharedAxisSwitcher::SharedAxisSwitcher(QWidget *parent) : QWidget(parent), m_animation(new QVariantAnimation(this))
{
    m_animation->setDuration(300);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const qreal t = v.toReal();
        const int shift = 30;
        if (m_leaving) {
            m_leaving->move(0, qRound(-shift * t));
            if (auto *e = qobject_cast<QGraphicsOpacityEffect *>(m_leaving->graphicsEffect()))
                e->setOpacity(1.0 - std::min(1.0, t / 0.3));
        }
        if (m_child) {
            m_child->move(0, qRound(shift * (1.0 - t)));
            if (auto *e = qobject_cast<QGraphicsOpacityEffect *>(m_child->graphicsEffect()))
                e->setOpacity(std::clamp((t - 0.3) / 0.7, 0.0, 1.0));
        }
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        if (m_leaving) {
            m_leaving->deleteLater();
            m_leaving = nullptr;
        }
        if (m_child) {
            m_child->setGraphicsEffect(nullptr);
            m_child->move(0, 0);
        }
    });
}

bool SharedAxisSwitcher::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void SharedAxisSwitcher::setChild(QWidget *child)
{
    if (child == m_child)
        return;
    m_animation->stop();
    if (m_leaving)
        m_leaving->deleteLater();
    m_leaving = m_child;
    m_child = child;
    if (m_child) {
        m_child->setParent(this);
        m_child->setGeometry(rect());
        m_child->show();
    }
    if (!m_leaving || !isVisible()) {
        if (m_leaving) {
            m_leaving->deleteLater();
            m_leaving = nullptr;
        }
        return;
    }
    m_leaving->setGraphicsEffect(new QGraphicsOpacityEffect(m_leaving));
    if (m_child)
        m_child->setGraphicsEffect(new QGraphicsOpacityEffect(m_child));
    m_animation->start();
}

void SharedAxisSwitcher::resizeEvent(QResizeEvent *)
{
    for (QWidget *w : {m_child, m_leaving})
        if (w)
            w->resize(size());
}

} // namespace qly
