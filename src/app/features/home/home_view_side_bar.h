// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "providers/provider.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace qly {

class HomeController;
class SharedAxisSwitcher;

// The side bar: the title of the selected side-menu entry over its panel. Both change with a
// vertical shared-axis transition.
class HomeViewSideBar final : public QWidget {
    Q_OBJECT
public:
    HomeViewSideBar(ProviderContainer container, int titleBarHeight, QWidget *parent = nullptr);

    QString title() const;
    // The panel of the selected entry (an empty widget where its feature has none yet).
    QWidget *panel() const;
    SharedAxisSwitcher *switcher() const { return m_switcher; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showEntry(qint64 index);

    ProviderContainer m_container;
    std::shared_ptr<HomeController> m_home;
    int m_titleBarHeight;
    qint64 m_shown = -1;
    SharedAxisSwitcher *m_switcher;
    Subscription m_stateSubscription;
    Subscription m_railSubscription;
};

// The 5 px handle at the side bar's right edge; reports each horizontal drag movement.
class SideBarDragHandle final : public QWidget {
    Q_OBJECT
public:
    explicit SideBarDragHandle(std::function<void(int dx)> onDrag, QWidget *parent = nullptr);
    static constexpr int width = 5;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    std::function<void(int)> m_onDrag;
    int m_lastX = 0;
};

} // namespace qly
