#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Quillory developers

# Installs what is missing, builds, runs every test (widgets offscreen) and checks the layout of
# the C++ files and the SPDX lines (scripts/check-style.sh).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/install-deps.sh"
# CI builds with warnings as errors.
extra=()
if [ "${CI:-}" = "true" ]; then extra+=(-DQLY_WERROR=ON); fi
bash "$here/scripts/build.sh" "$here/build" "${extra[@]}"
cd "$here/build"
status=0
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" || status=$?
# The layout and the SPDX lines are checked after the tests, so that a file to format does not
# hide their results; either failing fails the command.
bash "$here/scripts/check-style.sh" || status=1
exit "$status"
