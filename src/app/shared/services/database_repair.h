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
#include <QString>

#include <optional>

namespace qly {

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

// Restores the file at `path` from the shipped content `asset`.
RepairOutcome repairDatabase(const QString &path, const QByteArray &asset);

// Writes `bytes` to `path` through a temporary file beside it, synced and renamed into place,
// so that a failure at any point never leaves a partial file at `path`. Empty on success, else
// the reason ("the disk is full").
QString writeFileDurably(const QString &path, const QByteArray &bytes);

} // namespace qly
