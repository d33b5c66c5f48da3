#!/usr/bin/env python3
"""Checks that what README.md and the pages of docs/ name exists.

  - every picture and every local link of README.md and of each docs/*.md (a
    path to a file of the repository, and a "#section" of a page: one of its
    headings); README.md and docs/user-guide.md must be there;
  - every command README.md names: the scripts (`scripts/<name>.sh` or `.py`)
    as files, and the programs (`orvane`, `orvane-<name>`, `orvane_<name>`) as
    executable targets of the build (add_executable in a CMakeLists.txt), so
    that each is in a build tree's bin/ once built;
  - when docs/architecture.md has the layer table: every row of it has its
    section on its subsystem page (the page scripts/diagrams.py gives its
    folder), a heading "`target` (level N, `folder`)"; and each page's
    diagram, docs/pictures/diagram-<page>.svg, shows the boxes and arrows that
    scripts/diagrams.py draws from today's tree (compared as sets of names,
    not as pictures, so neither Graphviz nor its layout is needed here).
Prints each missing name and exits with 1; exits with 0 when all exist.

    python3 scripts/check_docs.py [repository root]
"""
import html
import importlib
import os
import re
import sys

PAGES = ["README.md", "docs/user-guide.md"]


def pages(root):
    """README.md, the user guide, and every other page of docs/."""
    docs = os.path.join(root, "docs")
    others = sorted(f"docs/{name}" for name in os.listdir(docs) if name.endswith(".md")) if os.path.isdir(docs) else []
    return PAGES + [page for page in others if page not in PAGES]
LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")
SCRIPT = re.compile(r"\bscripts/[A-Za-z0-9_.-]+\.(?:sh|py)\b")
PROGRAM = re.compile(r"(?<![\w.-])(?<!~/)orvane(?:[-_][a-z0-9_]+(?:-[a-z0-9_]+)*)?(?![\w.-])")
EXECUTABLE = re.compile(r"\badd_executable\s*\(\s*([A-Za-z0-9_-]+)")
HEADING = re.compile(r"^#{1,6}\s+(.*?)\s*#*\s*$")
FENCE = re.compile(r"^\s*(```|~~~)")


def anchor(heading):
    """The "#section" name a heading gets: lower case, without punctuation, spaces as dashes."""
    text = re.sub(r"[`*_]", "", heading).strip().lower()
    return re.sub(r"\s", "-", re.sub(r"[^\w\s-]", "", text))


def anchors(text):
    found, fenced = set(), False
    for line in text.splitlines():
        if FENCE.match(line):
            fenced = not fenced
        elif not fenced and (match := HEADING.match(line)):
            found.add(anchor(match.group(1)))
    return found


def executable_targets(root):
    targets = set()
    for directory, subdirs, files in os.walk(root):
        subdirs[:] = [d for d in subdirs if not d.startswith(".") and d != "build"]
        if "CMakeLists.txt" in files:
            with open(os.path.join(directory, "CMakeLists.txt"), encoding="utf-8") as cmake:
                targets.update(EXECUTABLE.findall(cmake.read()))
    return targets


def link_problems(root, page, text):
    problems = []
    base = os.path.dirname(os.path.join(root, page))
    for target in LINK.findall(text):
        if re.match(r"^[a-z]+:", target):
            continue
        path, _, section = target.partition("#")
        file = os.path.normpath(os.path.join(base, path)) if path else os.path.join(root, page)
        if not os.path.isfile(file):
            problems.append(f"{page}: {target}: no such file")
        elif section and file.endswith(".md"):
            with open(file, encoding="utf-8") as linked:
                if section not in anchors(linked.read()):
                    problems.append(f"{page}: {target}: no such section")
    return problems


def command_problems(root, page, text):
    problems = []
    for script in sorted(set(SCRIPT.findall(text))):
        if not os.path.isfile(os.path.join(root, script)):
            problems.append(f"{page}: {script}: no such script")
    targets = executable_targets(root)
    for program in sorted(set(PROGRAM.findall(text))):
        if program not in targets:
            problems.append(f"{page}: {program}: no program of that name is built (add_executable)")
    return problems


def load_script(root, name):
    scripts = os.path.join(root, "scripts")
    if scripts not in sys.path:
        sys.path.insert(0, scripts)
    return importlib.import_module(name)


def layer_rows(root):
    """(target, level, folders) of each row of the layer table, or None without one."""
    check_layers = load_script(root, "check_layers")
    path = os.path.join(root, check_layers.DOC)
    if not os.path.isfile(path):
        return None
    with open(path, encoding="utf-8") as file:
        text = file.read()
    try:
        layers = check_layers.read_layers(text)
    except check_layers.Failure:
        return None
    rows = {}
    for folder, (target, level) in layers.items():
        rows.setdefault((target, level), []).append(folder)
    return [(target, level, sorted(folders)) for (target, level), folders in sorted(rows.items())]


def section_problems(root, rows):
    """A layer row whose subsystem page has no heading "`target` (level N, `folder`)"."""
    diagrams = load_script(root, "diagrams")
    problems = []
    for target, level, folders in rows:
        page = f"docs/{diagrams.group_of(folders[0])}.md"
        path = os.path.join(root, page)
        headings = []
        if os.path.isfile(path):
            with open(path, encoding="utf-8") as file:
                headings = [m.group(1) for line in file if (m := HEADING.match(line))]
        wanted = [f"`{folder}`" for folder in folders]
        if not any(h.startswith(f"`{target}`") and f"(level {level}, " in h and all(w in h for w in wanted)
                   for h in headings):
            problems.append(f"{page}: no section for the layer row `{target}` "
                            f"(a heading \"`{target}` (level {level}, {', '.join(wanted)})\")")
    return problems


SVG_ITEM = re.compile(r'class="(node|edge)">\s*<title>(.*?)</title>', re.S)


def svg_drawing(text):
    """The (boxes, arrows) of a Graphviz SVG: the titles of its nodes and edges."""
    boxes, arrows = set(), set()
    for kind, title in SVG_ITEM.findall(text):
        title = html.unescape(title)
        if kind == "node":
            boxes.add(title)
        else:
            arrows.add(tuple(title.split("->", 1)))
    return boxes, arrows


def diagram_problems(root):
    """A diagram whose boxes or arrows differ from those drawn from today's tree."""
    diagrams = load_script(root, "diagrams")
    problems = []
    for page, (boxes, arrows) in sorted(diagrams.drawn(root).items()):
        picture = f"docs/pictures/diagram-{page}.svg"
        path = os.path.join(root, picture)
        if not os.path.isfile(path):
            if boxes:
                problems.append(f"{picture}: missing (python3 scripts/diagrams.py draws it)")
            continue
        with open(path, encoding="utf-8") as file:
            shown_boxes, shown_arrows = svg_drawing(file.read())
        changes = [f"box {b} new" for b in sorted(boxes - shown_boxes)]
        changes += [f"box {b} gone" for b in sorted(shown_boxes - boxes)]
        changes += [f"arrow {a} -> {b} new" for a, b in sorted(arrows - shown_arrows)]
        changes += [f"arrow {a} -> {b} gone" for a, b in sorted(shown_arrows - arrows)]
        if changes:
            problems.append(f"{picture}: stale, drawn again it has: {'; '.join(changes)} "
                            f"(python3 scripts/diagrams.py draws it again)")
    return problems


def check(root):
    problems = []
    for page in pages(root):
        path = os.path.join(root, page)
        if not os.path.isfile(path):
            problems.append(f"{page}: missing")
            continue
        with open(path, encoding="utf-8") as file:
            text = file.read()
        problems += link_problems(root, page, text)
        if page == "README.md":
            problems += command_problems(root, page, text)
    rows = layer_rows(root)
    if rows is not None:
        problems += section_problems(root, rows)
        problems += diagram_problems(root)
    return problems


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    problems = check(root)
    for problem in problems:
        print(problem)
    if problems:
        print(f"documentation check: {len(problems)} problem(s) in README.md and docs/")
        return 1
    print("documentation check: every picture, link and command that README.md and docs/ name exists, every "
          "layer row has its section and every diagram is up to date")
    return 0


if __name__ == "__main__":
    sys.exit(main())
