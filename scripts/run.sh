#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Quillory developers

# Installs what is missing, builds, and launches Quillory.
#
# When the build's publisher or translation address is a loopback port (the default), the local
# publisher and translation servers are started on them first and stopped when the app exits.
# --no-local-servers leaves them off, for a build that talks to the real services or for servers
# you run yourself.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$here/build"
local_servers=1
for arg in "$@"; do
    case "$arg" in
        --no-local-servers) local_servers=0 ;;
        *) echo "usage: $0 [--no-local-servers]" >&2; exit 2 ;;
    esac
done

bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh" "$build"

# The loopback port of a compiled-in address, or nothing.
loopback_port() {
    local url
    url="$(sed -n "s/^$1:STRING=//p" "$build/CMakeCache.txt")"
    if [[ "$url" =~ ^http://(127\.0\.0\.1|localhost):([0-9]+)/ ]]; then
        echo "${BASH_REMATCH[2]}"
    fi
}

servers=()
stop_servers() {
    for pid in "${servers[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
}
trap stop_servers EXIT INT TERM

if [ "$local_servers" = 1 ]; then
    state="${XDG_STATE_HOME:-$HOME/.local/state}/quillory"
    mkdir -p "$state"
    port="$(loopback_port QLY_API_BASE_URL)"
    if [ -n "$port" ]; then
        "$build/tools/publisher_server" --port "$port" --updates "$build/publisher/updates.json" \
            --feedback "$state/publisher-feedback.jsonl" &
        servers+=("$!")
    fi
    translation_port="$(loopback_port QLY_TRANSLATE_ENDPOINT)"
    if [ -n "$translation_port" ]; then
        "$build/tools/translation_server" --port "$translation_port" &
        servers+=("$!")
    fi
    # Give the servers a moment to bind before the app's first request.
    for p in $port $translation_port; do
        for _ in $(seq 50); do
            if (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then break; fi
            sleep 0.1
        done
    done
fi

"$build/host/quillory"
