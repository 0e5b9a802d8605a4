#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Quillory developers

# Draws the graph of the feature targets, as CMake sees them, into docs/feature_graph.svg (and
# its source, docs/feature_graph.dot). An arrow reads "uses"; a solid arrow also passes the used
# feature's headers on (EXPOSES), a dashed one keeps them to the feature (USES).
# Usage: scripts/feature_graph.sh [build folder]   (needs Graphviz's dot for the picture)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cmake --graphviz=targets.dot "$build" > /dev/null)
python3 - "$work/targets.dot" > "$root/docs/feature_graph.dot" <<'PY'
import re, sys
labels, edges = {}, []
for line in open(sys.argv[1]):
    node = re.match(r'\s*"(node\d+)" \[ label = "([^"]+)"', line)
    if node:
        labels[node.group(1)] = node.group(2)
    edge = re.match(r'\s*"(node\d+)" -> "(node\d+)"( \[ style = dotted \])?', line)
    if edge:
        edges.append((edge.group(1), edge.group(2), bool(edge.group(3))))
def feature(node):
    name = labels.get(node, "")
    return name[len("qly_feature_"):] if name.startswith("qly_feature_") else None
print("digraph features {")
print('  rankdir=BT; node [shape=box, style="rounded,filled", fillcolor="#f4f1e4", fontname="sans-serif", fontsize=11];')
print('  edge [color="#5b5a3f", arrowsize=0.7];')
print('  shared [label="shared\\n(the workspace interface)", fillcolor="#dcd8c0"];')
names = sorted({feature(n) for n in labels if feature(n)})
for name in names:
    fill = ', fillcolor="#cfe3c4"' if name == "home" else ""
    print(f'  "{name}" [label="{name}"{fill}];')
seen = set()
for a, b, private in edges:
    fa, fb = feature(a), feature(b)
    if fa and fb and (fa, fb) not in seen:
        seen.add((fa, fb))
        style = ' [style=dashed]' if private else ""
        print(f'  "{fa}" -> "{fb}"{style};')
# Every feature stands on the shared layer; one arrow from each feature that uses no other.
users = {fa for fa, fb in seen}
for name in names:
    if name not in users:
        print(f'  "{name}" -> shared [color="#b9b6a0"];')
print("}")
PY
if command -v dot > /dev/null; then
    dot -Tsvg "$root/docs/feature_graph.dot" -o "$root/docs/feature_graph.svg"
    echo "docs/feature_graph.svg"
else
    echo "Graphviz's dot is not installed: wrote docs/feature_graph.dot only" >&2
fi
