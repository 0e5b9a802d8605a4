// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QString>

struct sqlite3;

namespace qly {

// The reader's notes and bookmarks keep the title of their topic in a `title` column of their
// own, so that a row whose topic an update deletes or renumbers is still shown, under the title
// its topic had. Files made before the column existed get it here, each row filled from the
// topic table; a row whose topic is still there and now has another title takes the new one.
// All of it is one transaction, and a file that needs none of it is not written at all (so a
// read-only file that is already current still opens). Returns why it failed, or nothing.
// Runs on the database's thread, on an open connection outside any transaction.
QString keepStoredTopicTitles(sqlite3 *db);

} // namespace qly
