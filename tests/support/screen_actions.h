// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/features/topic/topic_view.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>

namespace qly::test {

// Chooses an entry of the shown topic's context menu by its label, as a reader's click on it
// does; false when no entry has the label.
inline bool chooseTopicEntry(TopicView *view, const QString &label)
{
    QMenu menu;
    view->addTopicEntries(&menu);
    for (QAction *action : menu.actions())
        if (action->text() == label) {
            action->trigger();
            return true;
        }
    return false;
}

// The file dialog a view has just opened; none when it opened none.
inline QFileDialog *openedFileDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QFileDialog *>(w))
            return dialog;
    return nullptr;
}

} // namespace qly::test
