// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

// Restoring a damaged content database: the shipped content copied anew, with every readable row
// of the reader's own tables carried over from the damaged file, which is kept aside. Everything
// here runs on the database's thread and works on files no connection holds open.
//
// The repair is safe against a crash at any moment. The live path only ever holds the damaged
// file or the finished restored one, never a half-made one:
//   1. the shipped content is written to "<file>.restoring", the reader's rows are copied into it
//      and committed;
//   2. it is renamed "<file>.restored" (complete), and the report for the reader is written;
//   3. the damaged file (and any journal of it) is renamed "<file>.damaged-<time>";
//   4. "<file>.restored" is renamed to the live path.
// A start that finds "<file>.restored" without the live file finishes step 4; any other
// leftover is discarded and the repair runs again from the damaged file.

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace qly {

// What putting a topic's marks back onto another body of it made: the body with the marks in it
// (nothing when it needs no change), and the marks that could not be placed because their text is
// not in it.
struct PlacedMarks {
    std::optional<QString> body;
    QList<qint64> kept;
    QList<qint64> lost;
};

// Puts the marks `ids` that stand in `oldBody` (elements naming them) onto `newBody`. A mark not
// in the old body is neither kept nor lost. Given by the layer that knows how marks are drawn; a
// pure function, run on the database's thread.
using MarkCarrier = std::function<PlacedMarks(const QString &oldBody, const QString &newBody, const QList<qint64> &ids)>;

// What a repair carried over, table by table, for the reader.
struct RepairReport {
    struct Rows {
        int kept = 0;
        int lost = 0;         // rows known to exist that could not be read
        bool unknown = false; // part of the table could not be read and how many rows it held is unknown
    };
    Rows notes;
    Rows bookmarks;
    Rows highlights;
    // Whether the marks were put back onto the restored topics; without, their rows are kept but
    // the restored bodies draw none of them.
    bool marksCarried = false;
    // Marks that were drawn in the damaged file but are not in the restored one: their topic's
    // old body could not be read, their text is not in the shipped body, or the topic is not in
    // the shipped content.
    int marksNotPlaced = 0;
    bool wasEmpty = false;
    QString keptAside; // where the damaged file now is; empty when nothing was worth keeping

    QString message() const;
};

// Beside the file: asks the next start to restore it (written when a statement finds the file
// damaged), and the message for the reader of a repair not yet told.
QString repairRequestPath(const QString &path);
QString repairReportPath(const QString &path);

// Whether a file that failed its check is a damaged content database that a repair may replace:
// empty, or an SQLite file by its header. Anything else was not made by this program and is left
// alone.
bool mayRepair(const QString &path);

// Ends what a crash left of an earlier repair (see above).
void finishInterruptedRepair(const QString &path);

struct RepairOutcome {
    std::optional<RepairReport> report;
    QString error; // why nothing changed, for the reader
};

// Restores the file at `path` from the shipped content `asset`. With `carryMarks`, the marks of
// every annotated topic are put back onto its restored body, from its body in the damaged file,
// before the restored file takes the live path.
RepairOutcome repairDatabase(const QString &path, const QByteArray &asset, const MarkCarrier &carryMarks = {});

// replaceFileDurably(), its reason worded to stand inside a sentence ("the disk is full").
QString writeFileDurably(const QString &path, const QByteArray &bytes);

} // namespace qly
