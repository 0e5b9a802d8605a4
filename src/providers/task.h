// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

// Every coroutine of the program is a QCoro::Task: it starts at once and resumes on the UI
// thread, but nothing keeps alive what a suspended coroutine refers to. The rules:
// - Parameters are taken by value. A `const &` parameter dangles once the caller's temporary is
//   gone. (A provider recipe uses its `Ref &` only before its first co_await.)
// - An object that may go away while a coroutine of its is suspended is kept alive by a
//   shared_ptr copy in the frame (shared_from_this), or checked through a QPointer or weak_ptr
//   after each co_await before anything of it is touched.
// - A lambda that is itself a coroutine captures nothing: its captures live in the closure, not
//   in the frame. Capture in a plain lambda that calls a coroutine taking values.
// - Whoever suspends a coroutine resumes it in every outcome (success, failure, its owner going
//   away); the coroutine checks what it finds once it runs again.
//
// The compiler we build with, g++ 12, mishandles two things in coroutines, and the code is
// shaped around them. Where a piece of code looks odd for their sake, it says
// "(compiler: temporaries)" or "(compiler: braced lists)" and refers here.
// - Temporaries: a temporary in a co_await expression (an awaiter, a task, a function object
//   made inside the expression) can be destroyed twice. So a task or awaiter is made as a named
//   variable first and then awaited (`co_await std::move(task)`), and a function that only hands
//   on another coroutine's task (runAsync's) returns it instead of awaiting it.
// - Braced lists: the array behind a braced initializer list does not survive a suspension. So
//   a list that must live across a co_await (a QVariantList of statement arguments) is built
//   with << instead of braces.

#include <qcoro/qcorotask.h>
