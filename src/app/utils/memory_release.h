// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

namespace qly {

// The C library's allocator keeps the memory a program frees for its own later use, so a
// process that let go of much (a closed tab's document, views and pictures) keeps its size.
// This hands the free pages back to the system once the program has been quiet for a second
// since the last call: one pass however many tabs close in a row, never while they close.
// Does nothing without an application object or on a C library without the means.
void releaseFreedMemorySoon();

// How many times the free pages were handed back since the program started.
int freedMemoryReleases();

} // namespace qly
