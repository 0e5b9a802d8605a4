// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "navigator_view_image.h"
#include "providers/provider.h"

#include <QPointer>
#include <QWidget>

class QFrame;
class QLabel;
class QScrollArea;
class QToolButton;
class QVariantAnimation;

namespace qly {

class Workspace;
class NavigatorPicture;

// One picture of the navigator: its title over the picture, shown at its size or smaller.
class NavigatorImagePage final : public QWidget {
    Q_OBJECT
public:
    NavigatorImagePage(ProviderContainer container, const NavigatorViewImage &image,
                       std::function<void(int region)> onTap, QWidget *parent = nullptr);
    NavigatorPicture *picture() const { return m_map; }
    QLabel *title() const { return m_title; }
    // The line that credits the drawings, under the picture.
    QLabel *credit() const { return m_credit; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_title = nullptr;
    QWidget *m_room;
    NavigatorPicture *m_map;
    QLabel *m_credit;
};

// The anatomical navigator: the overview and the body systems, one page at a time. The arrows
// turn the pages (round the end); a label searches its term, and an overview label also turns
// to its system.
class NavigatorView final : public QWidget {
    Q_OBJECT
public:
    explicit NavigatorView(ProviderContainer container, QWidget *parent = nullptr);

    int currentPage() const { return m_current; }
    NavigatorImagePage *page(int index) const { return m_pages.value(index); }
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    QToolButton *previousButton() const { return m_previous; }
    QToolButton *nextButton() const { return m_next; }
    bool isTurning() const;
    void nextPage();
    void previousPage();
    // Shows the page at once, without a transition.
    void jumpTo(int page);
    // Back from a system's picture: turns to the overview as the arrows turn. False on the overview.
    bool back();
    static constexpr int turnMs = 300;

protected:
    // The pages follow the scrolling area's room, which a hidden view learns only after its own
    // size. While the navigator shows, Back (Alt+Left, the mouse's back button) is its own.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void onTap(int page, int region);
    void turn(int direction);
    void turnTo(int page, int direction);
    void place();

    ProviderContainer m_container;
    std::shared_ptr<Workspace> m_workspace;
    QScrollArea *m_scroll;
    QWidget *m_pager;
    QList<NavigatorImagePage *> m_pages;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    int m_current = 0;
    int m_leaving = -1;
    int m_direction = 1;
    qreal m_progress = 1;
    QVariantAnimation *m_turn;
    Subscription m_tabTaps;
    bool m_restyling = false;
};

} // namespace qly
