// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QByteArray>
#include <QString>

namespace qly {

// Puts `bytes` in place of the file at `path` so that, whatever happens, the file is either
// exactly as it was or exactly `bytes`: they are written to a new file beside it, every write
// checked, synced to the disk, and only then renamed over it. A file that was there keeps its
// permissions; a link is followed and its target replaced. On any failure the new file is
// removed, the old one is untouched, and the reason is returned for the reader ("The disk is
// full", or the system's own words); an empty text means success.
//
// Plain system calls rather than QSaveFile: in Qt 6.4 a small write that failed for want of
// room is not seen by QSaveFile::commit(), which then reports success over an empty file.
// Blocks while the disk syncs: call it off the window's thread.
QString replaceFileDurably(const QString &path, const QByteArray &bytes);

// Removes what replacements of the file at `path` that a crash cut short left beside it. Only
// while nothing replaces it.
void removeInterruptedReplacements(const QString &path);

// The reader's words for a system error number: "The disk is full" for ENOSPC and EDQUOT, the
// system's own text otherwise.
QString fileErrorText(int error);

} // namespace qly
