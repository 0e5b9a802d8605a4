// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "providers/provider.h"

#include <QObject>
#include <QPointF>

#include <functional>

class QTimer;

namespace qly {

// A click opens what it points at on its release, at once. What a double click asks for instead
// comes with its second click, which may land on another widget than the first (the page under
// the pointer has changed): so, for the rest of the double-click interval after a click that
// opened something, the whole application is watched for the second click near it. That click
// (its press, its double-click event and its release) reaches no widget; `onDoubleClick` runs
// in its place, on the next turn of the event loop. Runs on the UI thread only.
class DoubleClickWatch final : public QObject {
    Q_OBJECT
public:
    DoubleClickWatch();
    ~DoubleClickWatch() override;

    // The click that opened something, just released, went down at `globalPress`. The watch
    // lasts the double-click interval from now; one still running for an earlier click ends.
    void watch(QPointF globalPress, std::function<void()> onDoubleClick);
    // Stops watching (a click elsewhere, or the opening it watched was undone).
    void stop();
    bool watching() const { return m_watching; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool near(QPointF global) const;

    QTimer *m_timer;
    bool m_watching = false;
    bool m_taken = false; // the second press was taken: its double click and release go too
    bool m_extended = false;
    QPointF m_press;
    std::function<void()> m_onDoubleClick;
};

extern const Provider<DoubleClickWatch> doubleClickWatchProvider;

} // namespace qly
