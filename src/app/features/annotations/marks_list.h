// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "annotation.h"
#include "app/utils/event_bus.h"
#include "providers/async_value.h"
#include "providers/provider.h"
#include "providers/task.h"

#include <QList>
#include <QString>

#include <memory>

namespace qly {

class LocalDb;

// One of the reader's marks as the list of all marks shows it.
struct MarkEntry {
    Annotation annotation;
    // The topic's title; empty when the topic is no longer in the encyclopedia.
    QString topicTitle;
    bool topicRemoved = false;
    // Its mark stands in the topic's stored body. A mark whose words an update took out keeps its
    // row, and is listed as no longer in its page.
    bool placed = true;
    friend bool operator==(const MarkEntry &, const MarkEntry &) = default;
};

// Every mark, grouped by topic (topics by title, the gone ones last), each topic's marks in the
// order they were made. Rows of a kind no stored value names are left out: they cannot be shown
// as a kind, and their topic says so when it loads. Bodies are read once per marked topic.
QCoro::Task<QList<MarkEntry>> readAllMarks(std::shared_ptr<LocalDb> db);

// A mark was taken out of a topic's body (or put back) by something other than that topic's own
// page: a page showing the topic reads it again.
class MarksChangedEvent final : public Event {
public:
    explicit MarksChangedEvent(qint64 topic) : topicId(topic) {}
    QString toString() const override { return QStringLiteral("MarksChangedEvent(topicId: %1)").arg(topicId); }
    qint64 topicId;
};

// The list of all marks, read again after every change of marks and every content update.
extern const AutoDisposeProvider<AsyncValue<QList<MarkEntry>>> allMarksProvider;

} // namespace qly
