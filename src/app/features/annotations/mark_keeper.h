// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/shared/services/local_db.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace qly {

// What became of a topic's marks when its body was replaced.
struct CarriedMarks {
    std::optional<QString> body; // the new body with marks put back; nothing when none had to be
    QList<qint64> kept;          // marks that stand in the new body
    QList<qint64> lost;          // marks that stood in the old body and whose text the new one lacks
};

// Puts every mark of `ids` that stands in `oldBody` back onto `newBody`: the same element around
// the same text, found in the new text with white space folded, and among repeats of that text
// the one whose surroundings match the old surroundings best (then the one nearest the old place).
// A mark the new body already carries is left as it is; a mark not in the old body is neither kept
// nor lost. A pure function: it runs on the database's thread inside an update.
CarriedMarks carryMarks(const QString &oldBody, const QString &newBody, const QList<qint64> &ids);

// The annotation ids whose marks stand in a stored body.
QSet<qint64> marksInBody(const QString &body);

// One topic on which an update could not keep some of the reader's marks.
struct LostMarks {
    qint64 topicId = 0;
    QString title;
    int lost = 0;
    int placed = 0;          // the topic's marks that stood in its body before the update
    bool highlights = false; // every lost mark is a highlight
    bool topicRemoved = false;
};

// Keeps the reader's marks through one content update. Its hook snapshots the bodies of the topics
// that carry marks before the publisher's statements run, and afterwards puts the marks back on
// every body they changed. Nothing of the reader's is deleted: a mark whose text has gone keeps
// its row, and the topic's list of marks shows it as no longer in the text.
class MarkKeeper {
public:
    MarkKeeper();

    // For one update; its parts share what this keeper learns.
    ContentUpdateHook hook() const;
    // The topics that lost marks, in topic order; read once the update has been stored.
    QList<LostMarks> lost() const;
    // What the reader is told: one line for one topic, one line for several; none when all were kept.
    QStringList notices() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// The reader's words for `lost`.
QStringList lostMarksNotices(const QList<LostMarks> &lost);

} // namespace qly
