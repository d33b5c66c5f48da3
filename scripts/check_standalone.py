#!/usr/bin/env python3
"""Checks that sources and headers compile on their own, outside the unity
batches of a built tree.

A unity batch compiles several sources as one translation unit, so a source
that forgets an include can borrow it from a neighbour in its batch and break
only in a tree built without batches. This check takes the compile command of
each batch from the tree's compile_commands.json and runs it, with
-fsyntax-only, on each of the batch's sources that changed, and on a
translation unit holding nothing but each changed header (with the flags of a
source beside it). The precompiled Qt header of the tree is used as in the
build, so a check of a library file costs a second or two of CPU on a quiet
machine (all 693 files changed in a long span took 4,955 CPU-s at load
9-40, 7 s each). The
precompiled test header is left out: a test source or header must name what
it uses itself, though every test program's build reads that header first.

The same files are also compiled with clang (clang++ on the path, or
--clang), so that a construct only GCC accepts is found before a clang tree
(the fuzz targets', a ThreadSanitizer one) stops on it: the files of one
unity batch together in one unit, with that batch's command, so that the Qt
headers are read once per batch (clang cannot read GCC's precompiled
header, so it reads the header's text instead).

Usage: check_standalone.py <build dir> [--base REV | --all] [--jobs N]
                           [--clang PATH | --no-clang]
  --base REV  files changed since REV (default: the merge base with the
              branch main when HEAD is elsewhere, otherwise the files of the
              newest 10 commits, and the uncommitted changes)
  --all       every source and header of the batches
  --clang     the clang compiler (default: clang++ on the path; without one
              the check says so and compiles with the tree's compiler only)
"""
import argparse
import concurrent.futures
import json
import os
import pathlib
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

INCLUDE = re.compile(r'^#include "(.+)"\s*$')
TEST_PCH = "/orvane_pch_tests.dir/"
PCH_NAME = "/cmake_pch.hxx"
NEWEST_COMMITS = 10


def git(root, *args):
    return subprocess.run(["git", "-C", str(root), *args], capture_output=True, text=True, check=False)


def default_base(root):
    head = git(root, "rev-parse", "HEAD").stdout.strip()
    main = git(root, "rev-parse", "--verify", "-q", "main").stdout.strip()
    if main and main != head:
        base = git(root, "merge-base", "main", "HEAD").stdout.strip()
        if base:
            return base
    for back in range(NEWEST_COMMITS, 0, -1):
        rev = git(root, "rev-parse", "--verify", "-q", f"HEAD~{back}").stdout.strip()
        if rev:
            return rev
    return "HEAD"  # a clone without history: only the uncommitted changes


def changed_files(root, base):
    if base is None:
        names = git(root, "ls-files").stdout.split()
    else:
        names = git(root, "diff", "--name-only", base).stdout.split()
    names += git(root, "ls-files", "--others", "--exclude-standard").stdout.split()
    return {str((root / n).resolve()) for n in names if (root / n).exists()}


def batches(build):
    """(source, command, directory) for every source of a unity batch."""
    entries = json.loads((build / "compile_commands.json").read_text())
    for entry in entries:
        unity = entry["file"]
        if "/Unity/unity_" not in unity:
            continue
        command = entry.get("command") or shlex.join(entry["arguments"])
        for line in pathlib.Path(unity).read_text().splitlines():
            match = INCLUDE.match(line)
            if match:
                yield match.group(1), command, entry["directory"], unity


def standalone_command(command, unity, source):
    words = shlex.split(command)
    out = []
    skip = False
    for index, word in enumerate(words):
        if skip:
            skip = False
            continue
        if word == "-o":
            skip = True
            continue
        if word == "-include" and TEST_PCH in words[index + 1]:
            skip = True
            continue
        if word == "-c":
            continue
        if word == unity:
            out += ["-fsyntax-only", source]
            continue
        out.append(word)
    return out


def clang_command(args, clang, scratch):
    """The command of standalone_command for clang: the compiler replaced and
    a precompiled header of the tree read as text, through a header of the
    scratch folder that includes it (clang, given the header itself, would
    find GCC's precompiled file beside it and refuse it)."""
    out = [clang]
    after_include = False
    for word in args[1:]:
        if after_include and word.endswith(PCH_NAME):
            wrapper = pathlib.Path(scratch) / (word.strip("/").replace("/", "_") + ".h")
            if not wrapper.exists():
                wrapper.write_text(f'#include "{word}"\n')
            word = str(wrapper)
        after_include = word == "-include"
        out.append(word)
    return out


def clang_jobs(alone, clang, scratch):
    """One clang compile per batch: a unit including that batch's files of
    `alone` (the files compiled on their own above; a unity batch already
    compiles them together), so the Qt headers are read once per batch."""
    groups = {}
    for name, command, directory, unity in alone:
        groups.setdefault((command, directory, unity), []).append(name)
    jobs = []
    for index, ((command, directory, unity), names) in enumerate(sorted(groups.items())):
        unit = pathlib.Path(scratch) / f"clang_{index}.cpp"
        unit.write_text("".join(f'#include "{name}"\n' for name in names))
        args = clang_command(standalone_command(command, unity, str(unit)), clang, scratch)
        jobs.append((", ".join(names) + " (clang)", args, directory))
    return jobs


def check(job):
    name, args, directory = job
    result = subprocess.run(args, cwd=directory, capture_output=True, text=True, check=False)
    return name, result.returncode, result.stderr


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--base")
    parser.add_argument("--all", action="store_true")
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--clang", default=shutil.which("clang++"))
    parser.add_argument("--no-clang", dest="clang", action="store_const", const=None)
    options = parser.parse_args()
    root = pathlib.Path(__file__).resolve().parent.parent
    build = pathlib.Path(options.build).resolve()
    base = None if options.all else (options.base or default_base(root))
    wanted = changed_files(root, base)

    alone = []  # (file, command, directory, unity): the files to compile
    folders = {}
    scratch = pathlib.Path(tempfile.mkdtemp(prefix="standalone-"))
    for source, command, directory, unity in batches(build):
        # A header gets the richest command of its folder (the target with
        # the most include folders), so a Qt header finds Qt beside a plain one.
        folder = os.path.dirname(source)
        if folder not in folders or len(command) > len(folders[folder][0]):
            folders[folder] = (command, directory, unity)
        if source in wanted:
            alone.append((source, command, directory, unity))
    for header in sorted(h for h in wanted if h.endswith(".h")):
        found = folders.get(os.path.dirname(header))
        if not found:
            continue  # no batch beside it: a test or tool header, compiled alone where used
        alone.append((header, *found))

    jobs = []
    for name, command, directory, unity in alone:
        unit = name
        if name.endswith(".h"):
            unit = scratch / (name.replace("/", "_") + ".cpp")
            unit.write_text(f'#include "{name}"\n')
        jobs.append((name, standalone_command(command, unity, str(unit)), directory))
    if options.clang:
        jobs += clang_jobs(alone, options.clang, scratch)
    else:
        print("standalone check: no clang++ found, the files are not compiled with clang", file=sys.stderr)

    failures = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, options.jobs)) as pool:
        for name, code, errors in pool.map(check, jobs):
            if code != 0:
                failures += 1
                how = "with clang" if name.endswith(" (clang)") else "on its own"
                print(f"does not compile {how}: {name}\n{errors}", file=sys.stderr)
    what = "every file" if base is None else f"files changed since {base[:12]}"
    with_clang = f", with clang in {len(jobs) - len(alone)} units" if options.clang else ""
    print(f"standalone check: {len(alone)} files ({what}{with_clang}), {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
