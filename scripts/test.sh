#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Quillory developers

# Installs what is missing, builds, and runs every test (widgets offscreen).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/install-deps.sh"
# CI builds with warnings as errors.
extra=()
if [ "${CI:-}" = "true" ]; then extra+=(-DQLY_WERROR=ON); fi
bash "$here/scripts/build.sh" "$here/build" "${extra[@]}"
cd "$here/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
