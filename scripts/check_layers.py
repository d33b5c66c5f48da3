#!/usr/bin/env python3
"""Checks the include rules of docs/architecture.md over every file below src/.

The rules come from the document's two tables, so that the document and the
check cannot drift:
  - the layer table (| level | target | folder | what |): a file of a target
    includes headers of its own target and of targets on a lower level only;
    a row's description ("what") is at most 120 characters (the detail goes
    to the subsystem pages);
  - the include rules (| files in | may include only | may not include |):
    folders whose files may include only the listed folders, or never the
    listed folders or Qt.
Every source folder below src/ must belong to a row of the layer table.
Prints each offending include and exits with 1; exits with 0 when all hold.

    python3 scripts/check_layers.py [repository root]
"""
import os
import re
import sys

DOC = "docs/architecture.md"
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
CODE = re.compile(r"`([^`]+)`")
QT_HEADER = re.compile(r"^(Qt[A-Za-z]*/|Q[A-Z][A-Za-z]*$|q[a-z0-9_]+\.h$)")
LAYER_HEADER = ["level", "target", "folder", "what"]
LONGEST_DESCRIPTION = 120
RULES_HEADER = ["files in", "may include only", "may not include"]


class Failure(Exception):
    pass


def tables(text):
    """Every markdown table of the text as (header cells, body rows)."""
    found, rows = [], []
    for line in text.splitlines() + [""]:
        if line.strip().startswith("|"):
            rows.append([c.strip() for c in line.strip().strip("|").split("|")])
            continue
        if len(rows) >= 2:
            found.append(([c.lower() for c in rows[0]], rows[2:]))
        rows = []
    return found


def table(text, header):
    for head, body in tables(text):
        if head == header:
            return body
    raise Failure(f"{DOC}: no table with the columns | {' | '.join(header)} |")


def folders(cell):
    return [c.rstrip("/") for c in CODE.findall(cell) if c.startswith("src/")]


def read_layers(text):
    """Folder -> (target, level) of every row of the layer table."""
    layers = {}
    for row in table(text, LAYER_HEADER):
        targets = CODE.findall(row[1])
        try:
            level = int(row[0])
        except ValueError:
            raise Failure(f"{DOC}: layer table row {row[1]!r}: the level {row[0]!r} is no number")
        if not targets or not folders(row[2]):
            raise Failure(f"{DOC}: layer table row {row[0]!r}: needs a `target` and a `src/...` folder")
        what = row[3] if len(row) > 3 else ""
        if not what or len(what) > LONGEST_DESCRIPTION:
            raise Failure(f"{DOC}: layer table row `{targets[0]}`: its description has {len(what)} characters "
                          f"(1 to {LONGEST_DESCRIPTION}); the detail belongs on the subsystem's page")
        for folder in folders(row[2]):
            layers[folder] = (targets[0], level)
    return layers


def read_rules(text):
    """(folders, folders excepted, allowed folders or None, forbidden folders, Qt forbidden) per row.

    A "files in" cell may end with "except" and folders that the row leaves out."""
    rules = []
    for row in table(text, RULES_HEADER):
        only = CODE.findall(row[1])
        never = CODE.findall(row[2])
        within, _, besides = row[0].partition(" except ")
        rules.append((folders(within),
                      folders(besides),
                      only or None,
                      [n.rstrip("/") for n in never if n.startswith("src/")],
                      "Qt" in never or (bool(only) and "Qt" not in only)))
    return rules


def inside(path, folder):
    return path == folder or path.startswith(folder + "/")


def owner(path, layers):
    """The (target, level) of the longest layer-table folder holding path."""
    best = None
    for folder, entry in layers.items():
        if inside(path, folder) and (best is None or len(folder) > len(best[0])):
            best = (folder, entry)
    return best[1] if best else None


def resolve(root, source, quote, name):
    """The repository path of an include of ours, or None (system, Qt, generated)."""
    for base in (os.path.dirname(source), "src") if quote == '"' else ("src",):
        candidate = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def check_include(source, quote, name, header, layers, rules):
    """The reasons why `source` may not include `name` (header: its path or None)."""
    reasons = []
    is_qt = quote == "<" and QT_HEADER.match(name) is not None
    for files_in, excepted, only, never, no_qt in rules:
        if not any(inside(source, f) for f in files_in) or any(inside(source, e) for e in excepted):
            continue
        where = ", ".join(files_in)
        if is_qt and no_qt:
            reasons.append(f"{where} includes no Qt")
        if header and any(inside(header, n) for n in never):
            reasons.append(f"{where} includes nothing from {', '.join(never)}")
        if header and only is not None and not any(inside(header, o) for o in only if o.startswith("src/")):
            reasons.append(f"{where} includes only {', '.join(only)}")
    if header and header.startswith("src/"):
        mine, theirs = owner(source, layers), owner(header, layers)
        if theirs is None:
            reasons.append(f"{header} belongs to no row of the layer table")
        elif mine and mine[0] != theirs[0] and theirs[1] >= mine[1]:
            side = "above" if theirs[1] > mine[1] else "beside"
            reasons.append(f"`{mine[0]}` (level {mine[1]}) includes `{theirs[0]}` (level {theirs[1]}), "
                           f"a target {side} it")
    return reasons


def check(root):
    with open(os.path.join(root, DOC), encoding="utf-8") as doc:
        text = doc.read()
    layers, rules = read_layers(text), read_rules(text)
    problems = []
    for directory, subdirs, files in os.walk(os.path.join(root, "src")):
        subdirs.sort()
        for file in sorted(files):
            if not file.endswith(SOURCE_SUFFIXES):
                continue
            source = os.path.relpath(os.path.join(directory, file), root)
            if owner(source, layers) is None:
                problems.append(f"{source}: its folder belongs to no row of the layer table in {DOC}")
                continue
            with open(os.path.join(root, source), encoding="utf-8", errors="replace") as lines:
                for number, line in enumerate(lines, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    quote, name = match.groups()
                    header = resolve(root, source, quote, name)
                    for reason in check_include(source, quote, name, header, layers, rules):
                        problems.append(f"{source}:{number}: {line.strip()}: {reason}")
    return problems


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    try:
        problems = check(root)
    except Failure as failure:
        print(f"layer check: {failure}")
        return 1
    for problem in problems:
        print(problem)
    if problems:
        print(f"layer check: {len(problems)} include(s) break the rules of {DOC}")
        return 1
    print(f"layer check: the includes below src/ keep the rules of {DOC}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
