// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "home_view_navigator_body.h"
#include "home_view_notes_sidebar.h"
#include "home_view_side_bar.h"
#include "home_view_side_menu.h"
#include "providers/provider.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include "providers/task.h"

class QGraphicsOpacityEffect;

class QTimer;

namespace qly {

class HomeController;
class RunAnimation;

// Three bars that fold into an arrow as `progress` goes from 0 to 1.
class AnimatedMenuIcon final : public QAbstractButton {
    Q_OBJECT
public:
    explicit AnimatedMenuIcon(QWidget *parent = nullptr);
    void setProgress(qreal progress);
    qreal progress() const { return m_progress; }
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_progress = 0;
};

// The slim bar of small windows: the button that opens and closes the side menu.
class HomeViewSmallScreenAppbar final : public QWidget {
    Q_OBJECT
public:
    explicit HomeViewSmallScreenAppbar(ProviderContainer container, QWidget *parent = nullptr);
    AnimatedMenuIcon *menuButton() const { return m_button; }
    static constexpr int preferredHeight = 45;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::shared_ptr<HomeController> m_home;
    AnimatedMenuIcon *m_button;
    RunAnimation *m_animation;
    Subscription m_subscription;
};

// The workspace: the side menu, the side bar and the pages with their tab bar side by side on
// wide windows; on windows narrower than 600 px the pages fill the window under a slim bar and
// the menu slides in over them. The notes side panel lies over the menu and the side bar.
class HomeView final : public QWidget {
    Q_OBJECT
public:
    explicit HomeView(ProviderContainer container, QWidget *parent = nullptr);
    ~HomeView() override;

    bool isSmallLayout() const { return m_small; }
    HomeViewSideMenu *sideMenu() const { return m_sideMenu; }
    HomeViewSideBar *sideBar() const { return m_sideBar; }
    SideBarDragHandle *dragHandle() const { return m_dragHandle; }
    HomeViewNavigatorBody *body() const { return m_body; }
    HomeViewNotesSidebar *notesSidebar() const { return m_notes; }
    HomeViewSmallScreenAppbar *appBar() const { return m_appBar; }
    // The side menu and side bar layer of small windows.
    QWidget *menuLayer() const { return m_menuLayer; }

    qreal storedSideBarWidth() const { return m_sideBarWidth; }
    int shownSideBarWidth() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildLayout(bool small);
    void placeChildren();
    void placeOverlay(QWidget *overlay, QGraphicsOpacityEffect *effect, qreal t, bool open, QRect home,
                      qreal slideFraction);
    static QCoro::Task<> maybeShowUserManual(QPointer<HomeView> view, ProviderContainer container);

    ProviderContainer m_container;
    std::shared_ptr<HomeController> m_home;
    Subscription m_keepAlive;
    Subscription m_stateSubscription;
    bool m_small = false;
    bool m_built = false;
    qreal m_sideBarWidth = 300;
    bool m_firstLayout = true;
    QTimer *m_keepWidth = nullptr; // stores the dragged width once the drag rests

    HomeViewNavigatorBody *m_body;
    HomeViewNotesSidebar *m_notes;
    QGraphicsOpacityEffect *m_notesEffect;
    RunAnimation *m_notesAnimation;
    qreal m_notesT = 0;

    QPointer<HomeViewSideMenu> m_sideMenu;
    QPointer<HomeViewSideBar> m_sideBar;
    QPointer<SideBarDragHandle> m_dragHandle;
    QPointer<HomeViewSmallScreenAppbar> m_appBar;
    QPointer<QWidget> m_menuLayer;
    QPointer<QGraphicsOpacityEffect> m_menuEffect;
    QPointer<RunAnimation> m_menuAnimation;
    qreal m_menuT = 0;
};

} // namespace qly
