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

#include <qcoro/qcorotask.h>
