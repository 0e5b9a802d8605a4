#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Quillory developers

# Builds the workspace benchmark with AddressSanitizer into ./build-asan (or $1) and runs its
# memory benchmarks: ten tabs opened and closed, then the leak checker is asked, while the
# workspace still runs, for anything they left unreachable ("leak_check_failed=0" when nothing),
# and once more at exit. Not part of the test command (the sanitized build takes a while).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-$here/build-asan}"
cmake -S "$here" -B "$build_dir" -G Ninja -DQLY_SANITIZE=ON -DQLY_BUILD_TESTS=OFF >/dev/null
cmake --build "$build_dir" --target workspace_bench
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$here/scripts/lsan.supp:print_suppressions=0"
"$build_dir/bench/workspace_bench" --benchmark_filter=Memory
