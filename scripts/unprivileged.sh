#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Quillory developers

# Runs a command as the unprivileged user "nobody" when started as root, so that tests of file
# permissions mean something; otherwise (or when nobody may not run it) runs it as it is.
set -euo pipefail
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null 2>&1 &&
    setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$1" 2>/dev/null; then
    exec setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/tmp TMPDIR=/tmp "$@"
fi
exec "$@"
