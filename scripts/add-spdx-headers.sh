#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Quillory developers

# Puts the licence and copyright lines at the top of every tracked source file, in the comment
# syntax of its language: after a shebang line, an XML declaration or a doctype, which must stay
# first. A file that already has one of the two lines gets only the other, next to it; a file that
# has both is left as it is, so running this again changes nothing.
#
# Usage: scripts/add-spdx-headers.sh           add what is missing
#        scripts/add-spdx-headers.sh --check   only name the files that lack a line (exit 1 if any)
#
# Left out, because they cannot hold a comment or are not written by hand:
#   *.json (monograph data), *.csv (read line by line as data), LICENSE,
#   fuzz/corpus/* (fuzzer and test inputs, read byte for byte),
#   docs/feature_graph.dot and docs/feature_graph.svg (written by scripts/feature_graph.sh).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mode=add
case "${1:-}" in
  "") ;;
  --check) mode=check ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac
cd "$root"
python3 - "$mode" <<'PY'
import os, re, subprocess, sys

LICENSE = "SPDX-License-Identifier: GPL-3.0-or-later"
COPYRIGHT = "SPDX-FileCopyrightText: The Quillory developers"

# (comment start, comment end) by the file's name; None: the file is left out.
def syntax(path):
    name = os.path.basename(path)
    ext = name.rsplit(".", 1)[-1] if "." in name else ""
    if path.startswith("fuzz/corpus/") or path in ("docs/feature_graph.dot", "docs/feature_graph.svg"):
        return None
    if name in ("CMakeLists.txt", ".gitignore", ".clang-format") or ext in ("cmake", "sh", "py", "supp", "dict", "desktop"):
        return ("# ", "")
    if ext in ("cpp", "h") or name.endswith(".h.in"):
        return ("// ", "")
    if ext == "sql":
        return ("-- ", "")
    if ext == "css":
        return ("/* ", " */")
    if ext in ("html", "xml", "ui", "md"):
        return ("<!-- ", " -->")
    if ext == "" and name != "LICENSE":
        try:
            with open(path, "rb") as f:
                if f.read(2) == b"#!":
                    return ("# ", "")
        except OSError:
            pass
    return None

# Lines that must stay above the header: a shebang, an XML declaration, an HTML doctype, and
# Python's encoding line, which counts only on one of the first two lines.
KEEP_FIRST = re.compile(r"^(#!|<\?xml|<!DOCTYPE)", re.IGNORECASE)
ENCODING = re.compile(r"^#.*coding[:=]")

# The index of the header line that carries `tag` among the first lines, or None; a line only
# counts when it is a comment of the file's own syntax (not prose that quotes the tag).
def find(lines, tag, start):
    for i, line in enumerate(lines[:12]):
        if line.lstrip().startswith(start.strip()) and tag in line:
            return i
    return None

mode = sys.argv[1]
missing = []
for path in subprocess.run(["git", "ls-files", "-z"], check=True, capture_output=True).stdout.decode().split("\0"):
    if not path or not os.path.isfile(path) or os.path.islink(path):
        continue
    style = syntax(path)
    if style is None:
        continue
    with open(path, encoding="utf-8", newline="") as f:
        text = f.read()
    lines = text.splitlines(keepends=True)
    start, end = style
    license_at, copyright_at = find(lines, LICENSE, start), find(lines, COPYRIGHT, start)
    has_license, has_copyright = license_at is not None, copyright_at is not None
    if has_license and has_copyright:
        continue
    missing.append(path)
    if mode == "check":
        continue
    newline = "\r\n" if lines and lines[0].endswith("\r\n") else "\n"
    comment = lambda words: start + words + end + newline
    if has_license or has_copyright:
        # Next to the line that is there, in the form it is written in.
        present = LICENSE if has_license else COPYRIGHT
        at = license_at if has_license else copyright_at
        line = lines[at]
        other = line.replace(present, COPYRIGHT if has_license else LICENSE)
        lines.insert(at + 1 if has_license else at, other if other.endswith(("\n", "\r")) else other + newline)
    else:
        at = 0
        while at < len(lines) and (KEEP_FIRST.match(lines[at]) or (at < 2 and path.endswith(".py") and ENCODING.match(lines[at]))):
            at += 1
        block = [comment(LICENSE), comment(COPYRIGHT)]
        if at < len(lines) and lines[at].strip():
            block.append(newline)
        lines[at:at] = block
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write("".join(lines))

if mode == "check":
    if missing:
        print("These files lack the SPDX licence or copyright line (scripts/add-spdx-headers.sh adds them):")
        for path in missing:
            print("  " + path)
        sys.exit(1)
else:
    for path in missing:
        print(path)
PY
