// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "local_db.h"
#include "providers/task.h"

#include <memory>

namespace qly {

// The reader's rows of one table taken out whole, to be put back exactly.
struct TakenRows {
    LocalDbTableNames table = LocalDbTableNames::note;
    DbRows rows; // every column of every row, as stored
};

// Deletes the rows of `table` matching `where` (every value bound) in one transaction, and gives
// them back with all their columns.
QCoro::Task<TakenRows> takeRows(std::shared_ptr<LocalDb> db, LocalDbTableNames table, QString where,
                                QVariantList arguments);
// Puts taken rows back under their own ids, in one transaction. The tables never give an id twice,
// so a row put back cannot collide with one made meanwhile; a row already back is left as it is.
QCoro::Task<> putRowsBack(std::shared_ptr<LocalDb> db, TakenRows taken);

} // namespace qly
