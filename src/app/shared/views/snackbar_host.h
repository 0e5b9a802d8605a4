// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/utils/navigation_event.h"

#include <QFrame>
#include <QPointer>
#include <QTimer>

#include <deque>

class QLabel;
class QPushButton;

namespace qly {

// The floating box of one snackbar. A click or a downward drag dismisses it.
class SnackbarView final : public QFrame {
    Q_OBJECT
public:
    SnackbarView(const QString &text, const QColor &background, int width, QWidget *parent);

    QString text() const;
    QColor background() const { return m_background; }
    // The snackbar's button, when it offers one ("Undo"); pressing it runs the action once.
    void setAction(const Snackbar::Action &action);
    QPushButton *actionButton() const { return m_action; }

Q_SIGNALS:
    void dismissed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QLabel *m_label;
    QPushButton *m_action = nullptr;
    QColor m_background;
    std::optional<QPointF> m_pressAt;
    bool m_dismissed = false;
};

// Shows snackbars one at a time, in the order they were asked for, floating at the bottom
// centre of the route stack.
class SnackbarHost final : public QObject {
    Q_OBJECT
public:
    explicit SnackbarHost(QWidget *routeStack);

    // Queues the snackbar; its colour is its own, or the inverse surface when it has none.
    void show(std::shared_ptr<const Snackbar> snackbar);
    SnackbarView *current() const { return m_current; }
    int queued() const { return static_cast<int>(m_queue.size()); }
    void dismissCurrent();
    void relayout();
    void raiseAbovePages(bool pagePushed);

    static constexpr int bottomMargin = 24;

private:
    void showNext();

    QWidget *m_routeStack;
    std::deque<std::shared_ptr<const Snackbar>> m_queue;
    QPointer<SnackbarView> m_current;
    QTimer m_timer;
};

} // namespace qly
