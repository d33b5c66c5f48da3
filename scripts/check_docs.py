#!/usr/bin/env python3
"""Checks that what README.md and the pages of docs/ name exists.

  - every picture and every local link of README.md and of each docs/*.md (a
    path to a file of the repository, and a "#section" of a page: one of its
    headings); README.md and docs/user-guide.md must be there;
  - every command README.md names: the scripts (`scripts/<name>.sh` or `.py`)
    as files, and the programs (`orvane`, `orvane-<name>`, `orvane_<name>`) as
    executable targets of the build (add_executable in a CMakeLists.txt), so
    that each is in a build tree's bin/ once built.
Prints each missing name and exits with 1; exits with 0 when all exist.

    python3 scripts/check_docs.py [repository root]
"""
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
    return problems


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    problems = check(root)
    for problem in problems:
        print(problem)
    if problems:
        print(f"documentation check: {len(problems)} name(s) in README.md and docs/ do not exist")
        return 1
    print("documentation check: every picture, link and command that README.md and docs/ name exists")
    return 0


if __name__ == "__main__":
    sys.exit(main())
