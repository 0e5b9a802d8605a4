// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace qly {

class HomeView;

// Tab and Shift+Tab through the workspace in the order a reader works: the search field, its
// results, the page of the selected tab, then that page's toolbar (and back the same way). Other
// moves of the focus are left to the window's own chain.
class WorkspaceFocusChain final : public QObject {
    Q_OBJECT
public:
    explicit WorkspaceFocusChain(HomeView *home);
    ~WorkspaceFocusChain() override;

    enum class Place { field, results, page, toolbar, elsewhere };
    Place placeOf(QWidget *widget) const;
    // Where Tab (forward) or Shift+Tab goes from the focus widget; none where the window's chain
    // decides.
    QWidget *next(QWidget *from, bool forward) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *field() const;
    QWidget *results() const;
    QWidget *page() const;
    QList<QWidget *> toolbar() const;

    QPointer<HomeView> m_home;
};

} // namespace qly
