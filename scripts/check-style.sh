#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Quillory developers

# Checks that every tracked C++ file reads as clang-format writes it (the root .clang-format) and
# that every source file starts with its SPDX lines (scripts/add-spdx-headers.sh). Names the files
# that do not and exits 1; with --fix, formats them and adds the lines instead.
#
# The style is clang-format 14's reading of .clang-format (Debian 12's `clang-format` package):
# another major version lays some lines out differently, so the check refuses to run with one.
# CLANG_FORMAT names the program when it is not clang-format-14 or clang-format on the PATH.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
fix=false
case "${1:-}" in
  "") ;;
  --fix) fix=true ;;
  *) echo "usage: $0 [--fix]" >&2; exit 2 ;;
esac
cd "$root"

format="${CLANG_FORMAT:-}"
if [ -z "$format" ]; then
  for candidate in clang-format-14 clang-format; do
    if command -v "$candidate" >/dev/null 2>&1; then format="$candidate"; break; fi
  done
fi
if [ -z "$format" ] || ! command -v "$format" >/dev/null 2>&1; then
  echo "check-style: clang-format is not installed (scripts/install-deps.sh installs Debian's clang-format)" >&2
  exit 1
fi
version="$("$format" --version)"
if ! [[ "$version" =~ version\ 14\. ]]; then
  echo "check-style: $format is not clang-format 14 ($version); set CLANG_FORMAT to a clang-format 14" >&2
  exit 1
fi

# The C++ files whose text differs from clang-format's output, one process per batch of files.
unformatted="$(git ls-files -z -- '*.cpp' '*.h' |
  xargs -0 -r -n 16 -P "$(nproc)" sh -c '
    format=$1; shift
    for file; do
      [ -f "$file" ] || continue
      "$format" --style=file "$file" | cmp -s - "$file" || printf "%s\n" "$file"
    done' sh "$format" | sort)"

status=0
if [ -n "$unformatted" ]; then
  if $fix; then
    printf '%s\n' "$unformatted" | tr '\n' '\0' | xargs -0 -r -n 16 -P "$(nproc)" "$format" -i --style=file
    echo "check-style: formatted:"
    sed 's/^/  /' <<<"$unformatted"
  else
    echo "check-style: these files are not formatted as .clang-format says (run: scripts/check-style.sh --fix," >&2
    echo "or clang-format -i on them):" >&2
    sed 's/^/  /' <<<"$unformatted" >&2
    status=1
  fi
fi

if $fix; then
  bash scripts/add-spdx-headers.sh | sed 's/^/check-style: SPDX lines added to /'
elif ! headers="$(bash scripts/add-spdx-headers.sh --check)"; then
  echo "$headers" >&2
  status=1
fi

if [ "$status" -eq 0 ] && ! $fix; then
  echo "check-style: every C++ file is formatted and every source file has its SPDX lines"
fi
exit "$status"
