#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Quillory developers

# Builds and runs every benchmark, offscreen, and prints their medians. Not part of the test
# command: the first run also makes the 250 MB scale database and its search index under
# build/bench/scale (about a minute), which later runs reuse.
# Usage: scripts/bench.sh [benchmark name filter]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh" "$here/build"
filter="${1:-.}"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for bench in topic_open_bench workspace_bench finding_bench scale_bench startup_bench page_shapes_bench translation_bench update_bench; do
    echo "== $bench"
    QT_QPA_PLATFORM=offscreen "$here/build/bench/$bench" --benchmark_filter="$filter" 2> /dev/null |
        grep -E "_median|^-|ratio|[0-9] +[0-9.]+ +[0-9.]+$" || true
done
