#!/usr/bin/env bash
# Builds the page pipeline's libFuzzer target with clang, AddressSanitizer and UBSan into
# ./build-fuzz and fuzzes it, starting from a copy of fuzz/corpus.
#
#   scripts/fuzz.sh [SECONDS] [extra libFuzzer options...]
#
# Inputs go up to 4 MB; half of the mutations write hostile shapes (fuzz/shapes.h), and
# fuzz/html.dict gives libFuzzer the tags and entities of HTML. Crashes, time-outs (over 20 s: a
# 4 MB page under the sanitizers takes seconds) and memory blow-ups (over 2 GB) are written to
# build-fuzz/findings; add each one to fuzz/corpus once it is fixed.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-1800}"
shift || true
bash "$here/scripts/install-deps.sh"
CC=clang CXX=clang++ bash "$here/scripts/build.sh" "$here/build-fuzz" -DQLY_FUZZ=ON -DQLY_BUILD_TESTS=OFF \
    -DQLY_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
work="$here/build-fuzz/corpus"
findings="$here/build-fuzz/findings"
mkdir -p "$work" "$findings"
cp -n "$here/fuzz/corpus/"* "$work/" 2>/dev/null || true
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1:quarantine_size_mb=16
# One child process at a time that goes on after a finding, so that a run counts all of them.
exec "$here/build-fuzz/fuzz/pipeline_fuzzer" "$work" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -malloc_limit_mb=2048 -max_len=4194304 -len_control=0 -dict="$here/fuzz/html.dict" -fork=1 -ignore_crashes=1 \
    -ignore_timeouts=1 -ignore_ooms=1 -print_final_stats=1 -artifact_prefix="$findings/" "$@"
