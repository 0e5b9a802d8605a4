#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Quillory developers

# Builds the page pipeline's libFuzzer target with clang, AddressSanitizer, UBSan and the leak
# checker into ./build-fuzz and fuzzes it, starting from a copy of fuzz/corpus.
#
#   scripts/fuzz.sh [SECONDS] [extra libFuzzer options...]
#
# Inputs go up to 4 MB; half of the mutations write hostile shapes (fuzz/shapes.h), and
# fuzz/html.dict gives libFuzzer the tags and entities of HTML. Crashes, leaks, time-outs (over
# 20 s: a 4 MB page under the sanitizers takes seconds) and memory blow-ups (over 2 GB) are written
# to build-fuzz/findings; add each one to fuzz/corpus once it is fixed. The run goes on after a
# finding, so that it counts all of them, and then says what it found:
#   exit 0  nothing found
#   exit 1  a crash or a leak (or the fuzzer itself failed)
#   exit 2  time-outs or memory blow-ups, and no crash
# QLY_FUZZ_JOBS (default 1) sets how many fuzzing processes run side by side.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-1800}"
shift || true
jobs="${QLY_FUZZ_JOBS:-1}"
bash "$here/scripts/install-deps.sh"
CC=clang CXX=clang++ bash "$here/scripts/build.sh" "$here/build-fuzz" -DQLY_FUZZ=ON -DQLY_BUILD_TESTS=OFF \
    -DQLY_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
work="$here/build-fuzz/corpus"
findings="$here/build-fuzz/findings"
log="$here/build-fuzz/fuzz.log"
mkdir -p "$work" "$findings"
cp -n "$here/fuzz/corpus/"* "$work/" 2>/dev/null || true
# Findings of earlier runs are not this run's.
started="$(mktemp)"
trap 'rm -f "$started"' EXIT
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1:quarantine_size_mb=16
export LSAN_OPTIONS="suppressions=$here/scripts/lsan.supp:print_suppressions=0"
status=0
"$here/build-fuzz/fuzz/pipeline_fuzzer" "$work" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -malloc_limit_mb=2048 -max_len=4194304 -len_control=0 -dict="$here/fuzz/html.dict" -fork="$jobs" \
    -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 -print_final_stats=1 -artifact_prefix="$findings/" "$@" \
    2>&1 | tee "$log" || status=$?

# libFuzzer's own exit status in fork mode is that of the last failed input, whatever was
# ignored; the findings written during this run are what the run found.
count() { find "$findings" -maxdepth 1 -type f -name "$1-*" -newer "$started" | wc -l; }
crashes=$(count crash) leaks=$(count leak) timeouts=$(count timeout) ooms=$(count oom)
echo "fuzz.sh: $crashes crash(es), $leaks leak(s), $timeouts time-out(s), $ooms memory blow-up(s) in $findings"
if ((crashes + leaks > 0)); then
    exit 1
fi
if ! grep -q "^Done\|INFO: fuzzed for\|INFO: exiting" "$log"; then
    echo "fuzz.sh: the fuzzer ended before its time (status $status)" >&2
    exit 1
fi
if ((timeouts + ooms > 0)); then
    exit 2
fi
exit 0
