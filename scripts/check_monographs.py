#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Quillory developers

"""Checks the monograph data files in content/monographs/ against their shared format.

Usage: scripts/check_monographs.py [file.json ...]   (default: every file in content/monographs/)

Exits non-zero and names file and field for every problem found, so a reviewer who
corrects a monograph by hand can run it before committing.
"""
import json
import re
import sys
from collections import OrderedDict
from pathlib import Path

KEYS = [
    "common_name", "index_names", "botanical_name", "family", "other_names",
    "parts_used", "traditional_uses", "evidence", "safety", "avoid",
    "interactions", "preparations", "ailments", "compounds", "sources",
]
STRING_KEYS = {"common_name", "botanical_name", "family", "parts_used"}
AILMENTS = {
    "common-cold", "sore-throat", "cough", "nausea", "indigestion", "constipation",
    "diarrhoea", "insomnia", "anxiety", "headache", "menstrual-cramps",
    "urinary-tract-infection",
}
EVIDENCE = {"traditional", "limited", "some", "not-shown"}
SLUG = re.compile(r"^[a-z0-9]+(-[a-z0-9]+)*\.json$")
# Texts are plain sentences: the builder escapes them, so markup would show literally.
MARKUP = re.compile(r"<[a-zA-Z/!]|\*\*|__|`|\[[^\]]*\]\(|^#|^\s*[-*] ")
# Dosage advice is out of scope for these files; a number followed by a unit is the usual sign of it.
DOSE = re.compile(r"\b\d+(\.\d+)?\s*(mg|g|gram|grams|ml|mL|mcg|µg|drops?|cups?|teaspoons?|tablespoons?)\b")


def text_problems(where, text):
    out = []
    if not text.strip():
        out.append(f"{where}: empty text")
    if text != text.strip():
        out.append(f"{where}: leading or trailing white space")
    if MARKUP.search(text):
        out.append(f"{where}: looks like HTML or Markdown; texts are plain sentences")
    if DOSE.search(text):
        out.append(f"{where}: looks like a dosage ({DOSE.search(text).group(0)})")
    return out


def check(path):
    problems = []
    if not SLUG.match(path.name):
        problems.append("file name is not a lower-case ASCII slug with hyphens")
    try:
        raw = path.read_bytes().decode("utf-8")
    except UnicodeDecodeError as e:
        return [f"not UTF-8: {e}"]
    try:
        data = json.loads(raw, object_pairs_hook=OrderedDict)
    except json.JSONDecodeError as e:
        return [f"not valid JSON: {e}"]
    if not isinstance(data, dict):
        return ["top level is not an object"]
    if list(data.keys()) != KEYS:
        problems.append(f"keys are {list(data.keys())}, expected exactly {KEYS} in that order")
    if not raw.endswith("\n") or "\t" in raw:
        problems.append("layout: indent with spaces (2) and end the file with a newline")
    for key in KEYS:
        if key not in data:
            continue
        value = data[key]
        if key in STRING_KEYS:
            if not isinstance(value, str):
                problems.append(f"{key}: must be a string")
            else:
                problems += text_problems(key, value)
        elif key == "ailments":
            if not isinstance(value, list):
                problems.append("ailments: must be an array")
                continue
            seen = set()
            for i, a in enumerate(value):
                where = f"ailments[{i}]"
                if not isinstance(a, dict) or list(a.keys()) != ["ailment", "line", "evidence"]:
                    problems.append(f"{where}: must be an object with keys ailment, line, evidence")
                    continue
                if a["ailment"] not in AILMENTS:
                    problems.append(f"{where}: unknown ailment key {a['ailment']!r}")
                if a["ailment"] in seen:
                    problems.append(f"{where}: ailment {a['ailment']!r} listed twice")
                seen.add(a["ailment"])
                if a["evidence"] not in EVIDENCE:
                    problems.append(f"{where}: evidence must be one of {sorted(EVIDENCE)}")
                if not isinstance(a["line"], str):
                    problems.append(f"{where}.line: must be a string")
                else:
                    problems += text_problems(f"{where}.line", a["line"])
        else:
            if not isinstance(value, list) or not all(isinstance(s, str) for s in value):
                problems.append(f"{key}: must be an array of strings")
                continue
            for i, s in enumerate(value):
                problems += text_problems(f"{key}[{i}]", s)
            if len(set(value)) != len(value):
                problems.append(f"{key}: has duplicates")
    if isinstance(data.get("index_names"), list):
        if not data["index_names"]:
            problems.append("index_names: must name at least the common name")
        for n in data["index_names"]:
            if isinstance(n, str) and n != n.lower():
                problems.append(f"index_names: {n!r} is not lower-case")
    if isinstance(data.get("compounds"), list):
        for c in data["compounds"]:
            if isinstance(c, str) and c != c.lower():
                problems.append(f"compounds: {c!r} is not lower-case")
    for key in ("traditional_uses", "safety", "interactions", "preparations", "sources"):
        if isinstance(data.get(key), list) and not data[key]:
            problems.append(f"{key}: must not be empty")
    if isinstance(data.get("avoid"), list) and not data["avoid"] and isinstance(data.get("safety"), list):
        if not any("name no" in s or "names no" in s for s in data["safety"]):
            problems.append("avoid: empty, but safety does not say the sources name nobody")
    return problems


def main(argv):
    root = Path(__file__).resolve().parent.parent / "content" / "monographs"
    files = [Path(a) for a in argv] if argv else sorted(root.glob("*.json"))
    if not files:
        print("no monograph files found", file=sys.stderr)
        return 1
    failed = 0
    for f in files:
        problems = check(f)
        for p in problems:
            print(f"{f.name}: {p}")
        failed += bool(problems)
    print(f"{len(files)} file(s) checked, {failed} with problems")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
