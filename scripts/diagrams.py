#!/usr/bin/env python3
"""Draws the diagrams of the subsystem pages from docs/architecture.md's layer table.

Each page's targets are boxes placed by who calls whom (callers above); an arrow
from one target to another means that a file of the first includes a header of
the second (the includes below src/, read as the layer check reads them) or
that the first links the second (the targets' CMakeLists.txt below src/),
without the arrows that a path through other targets already implies. Targets
of other pages are drawn as one grey box per page. Writes
docs/pictures/diagram-<page>.svg through Graphviz (dot). drawn() gives the
boxes and arrows of each page without Graphviz, so that check_docs.py can
compare them with the committed pictures.

    python3 scripts/diagrams.py [repository root]
"""
import importlib.util
import os
import re
import subprocess
import sys

# The page of a folder: the first group whose folder prefix holds it.
GROUPS = [
    ("controllers", ("src/controllers", "src/platform/midi", "src/platform/hid", "src/platform/usb")),
    ("library", ("src/library",)),
    ("ui", ("src/ui", "src/skinxml")),
    ("engine", ("src/audio", "src/dsp", "src/platform/sound")),
    ("app", ("src/rt", "src/app", "src/settings", "src/online")),
]


def load_layer_check(root):
    scripts = os.path.join(root, "scripts")
    if scripts not in sys.path:
        sys.path.insert(0, scripts)
    return importlib.import_module("check_layers")


def group_of(folder):
    for name, prefixes in GROUPS:
        if any(folder == p or folder.startswith(p + "/") for p in prefixes):
            return name
    raise SystemExit(f"diagrams: {folder} belongs to no page of scripts/diagrams.py")


def include_edges(root, layers, check):
    """(including target, included target) for every include across targets."""
    edges = set()
    for directory, _, files in os.walk(os.path.join(root, "src")):
        for file in files:
            if not file.endswith(check.SOURCE_SUFFIXES):
                continue
            source = os.path.relpath(os.path.join(directory, file), root)
            mine = check.owner(source, layers)
            with open(os.path.join(root, source), encoding="utf-8", errors="replace") as lines:
                for line in lines:
                    match = check.INCLUDE.match(line)
                    if not match:
                        continue
                    header = check.resolve(root, source, *match.groups())
                    theirs = check.owner(header, layers) if header else None
                    if mine and theirs and mine[0] != theirs[0]:
                        edges.add((mine[0], theirs[0]))
    return edges


CALL = re.compile(r"\b(orvane_add_library|target_link_libraries)\s*\(([^)]*)\)")
KEYWORDS = {"QT", "SOURCES", "DEPS", "PRIVATE_DEPS", "QT_COMPONENTS", "PUBLIC", "PRIVATE", "INTERFACE"}


def link_edges(root, targets):
    """(linking target, linked target) for every link between targets of the layer table."""
    edges = set()
    for directory, _, files in os.walk(os.path.join(root, "src")):
        if "CMakeLists.txt" not in files:
            continue
        with open(os.path.join(directory, "CMakeLists.txt"), encoding="utf-8") as file:
            text = file.read()
        text = re.sub(r"#[^\n]*", "", text)
        for kind, arguments in CALL.findall(text):
            words = arguments.split()
            if not words or words[0] not in targets:
                continue
            linking = kind == "target_link_libraries"
            for word in words[1:]:
                if word in ("DEPS", "PRIVATE_DEPS"):
                    linking = True
                elif word in KEYWORDS - {"PUBLIC", "PRIVATE", "INTERFACE"}:
                    linking = False
                elif linking and word in targets and word != words[0]:
                    edges.add((words[0], word))
    return edges


def reduced(edges):
    """The arrows that no longer path implies (a transitive reduction: the
    graphs are acyclic, as the layers rank their targets)."""
    following = {}
    for a, b in edges:
        following.setdefault(a, set()).add(b)

    def reachable(start):
        seen, stack = set(), [start]
        while stack:
            for nxt in following.get(stack.pop(), ()):
                if nxt not in seen:
                    seen.add(nxt)
                    stack.append(nxt)
        return seen

    beyond = {a: set().union(*(reachable(c) for c in following[a])) for a in following}
    return {(a, b) for a, b in edges if b not in beyond[a]}


def svg(dot_text, path):
    subprocess.run(["dot", "-Tsvg", "-o", path], input=dot_text, text=True, check=True)


HEAD = ('digraph G {\n  rankdir=TB; nodesep=0.15; ranksep=0.3;\n'
        '  node [shape=box, style="rounded,filled", fillcolor="#dbe9f4", fontname="DejaVu Sans", fontsize=10, '
        'height=0.3];\n  edge [color="#50606c", arrowsize=0.6];\n')


def page_drawing(targets, groups, edges):
    """The boxes and arrows of one page: its targets, a box "page <name>" for
    each other page its targets reach, and the arrows left after reduced()."""
    arrows = {(a, b if b in targets else f"page {groups[b]}") for a, b in edges if a in targets}
    arrows = reduced(arrows)
    boxes = set(targets) | {b for _, b in arrows}
    return boxes, arrows


def page_graph(page, targets, levels, groups, edges):
    """The Graphviz text of one page's diagram."""
    boxes, arrows = page_drawing(targets, groups, edges)
    lines = [HEAD]
    for target in sorted(targets):
        lines.append(f'  "{target}" [label="{target}\\n{levels[target]}"];\n')
    for a, b in sorted(arrows):
        if not b.startswith("page "):
            lines.append(f'  "{a}" -> "{b}";\n')
    for other in sorted(box for box in boxes if box.startswith("page ")):
        name = other[len("page "):]
        lines.append(f'  "{other}" [label="{name} (docs/{name}.md)", fillcolor="#eeeeee", '
                     f'fontcolor="#555555", style="rounded,filled,dashed"];\n')
    for a, b in sorted(arrows):
        if b.startswith("page "):
            lines.append(f'  "{a}" -> "{b}" [color="#b0b0b0", style=dashed];\n')
    return "".join(lines) + "}\n"


def read_table(root):
    """(levels, groups, edges) of the repository: each target's level and page,
    and every include or link between targets."""
    check = load_layer_check(root)
    with open(os.path.join(root, check.DOC), encoding="utf-8") as file:
        layers = check.read_layers(file.read())
    levels = {target: level for target, level in layers.values()}
    groups = {target: group_of(folder) for folder, (target, _) in layers.items()}
    edges = include_edges(root, layers, check) | link_edges(root, set(levels))
    return levels, groups, edges


def drawn(root):
    """Page name -> (boxes, arrows) of its diagram as drawn from today's tree."""
    _, groups, edges = read_table(root)
    return {page: page_drawing({t for t, g in groups.items() if g == page}, groups, edges) for page, _ in GROUPS}


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    levels, groups, edges = read_table(root)
    out = os.path.join(root, "docs", "pictures")
    os.makedirs(out, exist_ok=True)
    for page, _ in GROUPS:
        targets = {t for t, g in groups.items() if g == page}
        path = os.path.join(out, f"diagram-{page}.svg")
        svg(page_graph(page, targets, levels, groups, edges), path)
        print(f"docs/pictures/diagram-{page}.svg: {len(targets)} targets")
    return 0


if __name__ == "__main__":
    sys.exit(main())
