// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QFrame>
#include <QScrollArea>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QVariantAnimation;
class QGraphicsOpacityEffect;

namespace qly {

// A frameless, see-through vertical scroller around `content` (filled in before or after), named
// `name` so that its style sheet reaches it and its viewport only.
QScrollArea *transparentScroller(const QString &name, QWidget *content, QWidget *parent);

// The child centred and at most 800 px wide.
class DialogWrapper final : public QWidget {
    Q_OBJECT
public:
    explicit DialogWrapper(QWidget *child, QWidget *parent = nullptr);
    static constexpr int maxWidth = 800;
};

// A row on large screens, a column otherwise; it switches as the window is resized.
class AdaptiveRowColumn final : public QWidget {
    Q_OBJECT
public:
    AdaptiveRowColumn(const QList<QWidget *> &children, Qt::Alignment mainAxisAlignment = Qt::AlignLeft,
                      Qt::Alignment crossAxisAlignment = Qt::AlignTop, QWidget *parent = nullptr);
    bool isRow() const;

protected:
    bool event(QEvent *event) override;

private:
    void relayout();

    QList<QWidget *> m_children;
    Qt::Alignment m_main;
    Qt::Alignment m_cross;
    QBoxLayout *m_layout;
};

// A flat panel without elevation, margin or rounded corners, lightly tinted.
class CardWithoutElevation final : public QFrame {
    Q_OBJECT
public:
    explicit CardWithoutElevation(QWidget *child = nullptr, QWidget *parent = nullptr);
    static QColor colour();
};

// An empty square of the given edge.
class Gap final : public QWidget {
    Q_OBJECT
public:
    explicit Gap(int size, QWidget *parent = nullptr);
};

// The child inside a scroll view that scrolls both ways.
class AdaptiveMultiDirectionScroll final : public QScrollArea {
    Q_OBJECT
public:
    explicit AdaptiveMultiDirectionScroll(QWidget *child, QWidget *parent = nullptr);
};

// Plays an animation forward or backward over 300 ms whenever `run` changes; the builder is
// called with the animation's value (0..1) on every tick. No animation on the first show.
class RunAnimation final : public QObject {
    Q_OBJECT
public:
    RunAnimation(std::function<void(qreal)> builder, bool run, QObject *parent = nullptr);
    void setRun(bool run);
    qreal value() const { return m_value; }
    static constexpr int durationMs = 300;

private:
    std::function<void(qreal)> m_builder;
    QVariantAnimation *m_animation;
    bool m_run;
    qreal m_value;
};

// Applies a fade (over the first 70 % of the animation) and a slide along `offset` (over the
// first 80 %), both eased in and out, to a widget laid out at `home`.
class FadeSlideTransition final {
public:
    FadeSlideTransition(QWidget *child, QPoint offset);
    // t in 0..1; 0 is hidden at the offset, 1 in place.
    void apply(qreal t, QPoint home);
    static qreal opacityAt(qreal t);
    static qreal slideAt(qreal t);

private:
    QWidget *m_child;
    QPoint m_offset;
    QGraphicsOpacityEffect *m_effect;
};

// When its child is replaced, the old and the new child cross over vertically in 300 ms.
class SharedAxisSwitcher final : public QWidget {
    Q_OBJECT
public:
    explicit SharedAxisSwitcher(QWidget *parent = nullptr);
    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }
    bool isAnimating() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_child = nullptr;
    QWidget *m_leaving = nullptr;
    QVariantAnimation *m_animation;
};

} // namespace qly
