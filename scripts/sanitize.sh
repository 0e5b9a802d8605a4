#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Quillory developers

# Builds into ./build-asan with AddressSanitizer and UBSan and runs the given test executables
# (default: the provider container tests).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/build.sh" "$here/build-asan" -DQLY_SANITIZE=ON -DQLY_BUILD_BENCH=OFF
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1
for test in "${@:-providers_test}"; do
    "$here/build-asan/tests/$test"
done
