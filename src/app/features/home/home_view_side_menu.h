// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "providers/provider.h"

#include <QAbstractButton>
#include <QWidget>

#include <optional>

namespace qly {

class HomeController;

// One entry of the rail: its glyph over its label, a pill behind the glyph when selected, and an
// optional count badge on the label.
class RailDestination final : public QAbstractButton {
    Q_OBJECT
public:
    RailDestination(const QString &icon, const QString &label, bool small, QWidget *parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setBadge(std::optional<int> count);
    std::optional<int> badge() const { return m_badge; }
    // A count of nothing waiting draws no badge: a red "0" reads as an alarm.
    bool badgeShown() const { return m_badge && *m_badge > 0; }
    QString label() const { return m_label; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    QString m_label;
    bool m_small;
    bool m_selected = false;
    std::optional<int> m_badge;
};

// The rail of the seven side-menu entries, with the version line at its foot.
class HomeViewSideMenu final : public QWidget {
    Q_OBJECT
public:
    HomeViewSideMenu(ProviderContainer container, bool small, QWidget *parent = nullptr);

    RailDestination *destination(int index) const { return m_destinations.value(index); }
    int minimumRailWidth() const { return m_small ? 40 : 72; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::shared_ptr<HomeController> m_home;
    bool m_small;
    QList<RailDestination *> m_destinations;
    Subscription m_stateSubscription;
    Subscription m_countSubscription;
};

} // namespace qly
