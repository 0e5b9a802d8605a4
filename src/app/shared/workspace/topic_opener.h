// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "providers/provider.h"

#include <QModelIndex>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>

#include <functional>
#include <optional>

class QAbstractItemView;
class QTimer;

namespace qly {

class DoubleClickWatch;

// Gives the rows of a list or tree the two ways of opening their topic: a tap opens it where the
// workspace decides, at once; a double tap or a long press opens it on a new tab. The second tap
// of a double tap takes the first one's opening back (DoubleClickWatch), so a double tap never
// leaves the topic in the main tab as well.
class TopicOpener final : public QObject {
    Q_OBJECT
public:
    // `topicAt` names the topic of a row (none for rows that open nothing); `ignorePress`, when
    // given, keeps presses that the row handles itself (a chevron) from counting as taps.
    TopicOpener(QAbstractItemView *view, ProviderContainer container,
                std::function<std::optional<qint64>(const QModelIndex &)> topicAt,
                std::function<bool(const QModelIndex &, QPoint)> ignorePress = {});

    static constexpr int longPressMs = 500;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void open(const QModelIndex &index, bool newTab);

    QAbstractItemView *m_view;
    ProviderContainer m_container;
    std::function<std::optional<qint64>(const QModelIndex &)> m_topicAt;
    std::function<bool(const QModelIndex &, QPoint)> m_ignorePress;
    std::shared_ptr<DoubleClickWatch> m_doubleClick;
    QTimer *m_longPressTimer;
    QPersistentModelIndex m_pressed;
    QPoint m_pressPoint;
    QPointF m_pressGlobal;
    bool m_longPressed = false;
};

} // namespace qly
