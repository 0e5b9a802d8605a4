// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "home_state.h"
#include "app/shared/views/elided_label.h"
#include "providers/provider.h"

#include <QWidget>

#include <functional>

class QScrollArea;
class QToolButton;
class QHBoxLayout;
class QVariantAnimation;

class QMenu;

namespace qly {

class HomeController;

// The title of a topic tab: "Loading..." while its topic is read, "Error" when it cannot be,
// else the topic's name (the whole name in the tooltip).
class Tab final : public ElidedLabel {
    Q_OBJECT
public:
    Tab(ProviderContainer container, qint64 topicId, QWidget *parent = nullptr);

private:
    Subscription m_keepAlive;
    Subscription m_subscription;
};

// One tab of the strip: its title, a close button where there is room (or when selected), the
// selection fill and a border line on each side. Its width animates to the width it is given.
class HomeViewTab final : public QWidget {
    Q_OBJECT
public:
    HomeViewTab(QWidget *title, std::function<void()> onTap, std::function<void()> onClose, QWidget *parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // Moves to the width over 200 ms, or at once.
    void setTargetWidth(int width, bool animate);
    QWidget *title() const { return m_title; }
    // The title as a reader (or a screen reader) names the tab.
    QString titleText() const;
    QToolButton *closeButton() const { return m_close; }
    // Left and Right on a focused tab ask for the tab beside it (-1, +1).
    void setOnStep(std::function<void(int)> onStep) { m_onStep = std::move(onStep); }
    static constexpr int widthAnimationMs = 200;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void updateCloseButton();

    QWidget *m_title;
    QToolButton *m_close = nullptr;
    std::function<void()> m_onTap;
    std::function<void(int)> m_onStep;
    bool m_selected = false;
    int m_targetWidth = 0;
    QVariantAnimation *m_widthAnimation;
};

// Back and forward in the selected tab's history, the strip of tabs, and the previous and next
// page buttons.
class TabBar final : public QWidget {
    Q_OBJECT
public:
    TabBar(ProviderContainer container, int height, QWidget *parent = nullptr);

    QList<HomeViewTab *> tabs() const { return m_tabs; }
    QScrollArea *strip() const { return m_strip; }
    QToolButton *button(const QString &name) const;
    // The width a tab is given on a strip of width `stripWidth` with `topicTabs` topic tabs.
    static int tabWidth(int page, int selectedPage, int stripWidth, int topicTabs);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildTabs(const HomeState &state);
    // The list of every tab, made anew each time it opens.
    void fillTabList(QMenu *menu);
    void showSelection(bool animate);
    void updateButtons();

    ProviderContainer m_container;
    std::shared_ptr<HomeController> m_home;
    QToolButton *m_back;
    QToolButton *m_forward;
    QToolButton *m_previous;
    QToolButton *m_next;
    QToolButton *m_list;
    QScrollArea *m_strip;
    QWidget *m_row;
    QHBoxLayout *m_rowLayout;
    QList<HomeViewTab *> m_tabs;
    QList<std::pair<quint64, qint64>> m_shownTabs; // identity and shown topic of each tab built
    Subscription m_stateSubscription;
    Subscription m_pageSubscription;
};

} // namespace qly
