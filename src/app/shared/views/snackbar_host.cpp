// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "snackbar_host.h"
#include "app/utils/theme.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace qly {

SnackbarView::SnackbarView(const QString &text, const QColor &background, int width, QWidget *parent)
    : QFrame(parent), m_label(new QLabel(text, this)), m_background(background)
{
    setObjectName(QStringLiteral("snackbar"));
    setAttribute(Qt::WA_StyledBackground);
    const QColor foreground = background.lightnessF() > 0.6 ? QColor(0x1d, 0x1c, 0x16) : QColor(Qt::white);
    setStyleSheet(QStringLiteral("#snackbar { background: %1; border-radius: 4px; } QLabel { color: %2; }")
                      .arg(background.name(QColor::HexArgb), foreground.name()));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    m_label->setWordWrap(true);
    m_label->setFont(AppTheme::font(10));
    layout->addWidget(m_label);
    setFixedWidth(width);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 90));
    setGraphicsEffect(shadow);
    setCursor(Qt::PointingHandCursor);
}

void SnackbarView::setAction(const Snackbar::Action &action)
{
    m_action = new QPushButton(action.label, this);
    m_action->setObjectName(QStringLiteral("snackbarAction"));
    m_action->setFlat(true);
    m_action->setCursor(Qt::PointingHandCursor);
    m_action->setFont(AppTheme::font(10, QFont::DemiBold));
    // The light tone of the primary colour reads on the dark inverse surface.
    m_action->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 4px 8px; }")
                                .arg(AppTheme::scheme().inversePrimary.name()));
    static_cast<QHBoxLayout *>(layout())->addWidget(m_action, 0, Qt::AlignVCenter);
    connect(m_action, &QPushButton::clicked, this, [this, run = action.run] {
        if (m_dismissed)
            return;
        m_dismissed = true;
        if (run)
            run();
        Q_EMIT dismissed();
    });
}

QString SnackbarView::text() const
{
    return m_label->text();
}

void SnackbarView::mousePressEvent(QMouseEvent *event)
{
    m_pressAt = event->position();
    event->accept();
}

void SnackbarView::mouseMoveEvent(QMouseEvent *event)
{
    // A downward swipe of a few pixels sends it away.
    if (m_pressAt && event->position().y() - m_pressAt->y() > 12 && !m_dismissed) {
        m_dismissed = true;
        Q_EMIT dismissed();
    }
    event->accept();
}

void SnackbarView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressAt && !m_dismissed) {
        m_dismissed = true;
        Q_EMIT dismissed();
    }
    m_pressAt.reset();
    event->accept();
}

SnackbarHost::SnackbarHost(QWidget *routeStack) : QObject(routeStack), m_routeStack(routeStack)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SnackbarHost::dismissCurrent);
}

void SnackbarHost::show(std::shared_ptr<const Snackbar> snackbar)
{
    m_queue.push_back(std::move(snackbar));
    if (!m_current)
        showNext();
}

void SnackbarHost::showNext()
{
    if (m_queue.empty())
        return;
    std::shared_ptr<const Snackbar> snackbar = std::move(m_queue.front());
    m_queue.pop_front();
    const QColor background = snackbar->background().value_or(AppTheme::scheme().inverseSurface);
    const int width = std::min(AppSnackbar::width, std::max(120, m_routeStack->width() - 32));
    m_current = new SnackbarView(snackbar->text(), background, width, m_routeStack);
    if (snackbar->action())
        m_current->setAction(*snackbar->action());
    connect(m_current, &SnackbarView::dismissed, this, &SnackbarHost::dismissCurrent);
    relayout();
    m_current->show();
    m_current->raise();
    m_timer.start(snackbar->duration());
}

void SnackbarHost::dismissCurrent()
{
    m_timer.stop();
    if (m_current) {
        m_current->hide();
        m_current->deleteLater();
        m_current = nullptr;
    }
    showNext();
}

void SnackbarHost::relayout()
{
    if (!m_current)
        return;
    m_current->adjustSize();
    // A text of several lines takes the height its wrapped lines need at the fixed width (a
    // child's adjustSize() does not ask its layout for that).
    if (const int height = m_current->heightForWidth(m_current->width()); height > m_current->height())
        m_current->resize(m_current->width(), height);
    const QSize size = m_current->size();
    m_current->move((m_routeStack->width() - size.width()) / 2, m_routeStack->height() - size.height() - bottomMargin);
}

void SnackbarHost::raiseAbovePages(bool pagePushed)
{
    if (m_current && pagePushed)
        m_current->raise();
}

} // namespace qly
