// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "providers/task.h"

#include <chrono>

namespace qly {

// Resumes after at least the given time (a precise timer: coarse ones may fire a little early).
QCoro::Task<> delayFor(std::chrono::milliseconds duration);

} // namespace qly
