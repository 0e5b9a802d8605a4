// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QObject>

namespace qly {

// The selection of the workspace's pages: how many there are and which one is shown. A move
// changes the index at once and tells the listeners; the views animate what follows from it.
class TabController final : public QObject {
    Q_OBJECT
public:
    // `initialIndex` is clamped into the pages.
    TabController(int length, int initialIndex, QObject *parent = nullptr);

    int length() const { return m_length; }
    int index() const { return m_index; }
    // Selects a page; an index outside the pages is ignored.
    void animateTo(int index);

Q_SIGNALS:
    void indexChanged(int index);

private:
    int m_length;
    int m_index;
};

} // namespace qly
