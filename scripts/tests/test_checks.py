#!/usr/bin/env python3
"""Tests of the layer check (check_layers.py) and the documentation check
(check_docs.py): each on a small repository made in a temporary folder, and
on this repository itself; of the diagrams' text (diagrams.py); of the
commands that the standalone check (check_standalone.py) compiles, with the
tree's compiler and with clang; and of
the CTest groups that cmake/OrvaneTestSuitesList.cmake makes of a test
program's suites. Run by
the test command before the build:

    python3 scripts/tests/test_checks.py
"""
import importlib.util
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPTS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ROOT = os.path.dirname(SCRIPTS)


def load(name):
    if SCRIPTS not in sys.path:
        sys.path.insert(0, SCRIPTS)
    return importlib.import_module(name)


check_layers = load("check_layers")
check_docs = load("check_docs")
check_standalone = load("check_standalone")


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as file:
        file.write(text)


def architecture(rows):
    """A layer table of (level, target, description) rows, each target in src/<target>."""
    lines = ["# Layers", "", "| level | target | folder | what |", "|---|---|---|---|"]
    lines += [f"| {level} | `{target}` | `src/{target}` | {what} |" for level, target, what in rows]
    lines += ["", "| files in | may include only | may not include |", "|---|---|---|", ""]
    return "\n".join(lines)


class LayerCheck(unittest.TestCase):
    def repository(self, rows, includes=()):
        """A repository of the rows' targets; includes: (target, included target) pairs."""
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        write(folder.name, "docs/architecture.md", architecture(rows))
        for _, target, _ in rows:
            write(folder.name, f"src/{target}/{target}.h", "#pragma once\n")
        for mine, theirs in includes:
            write(folder.name, f"src/{mine}/{mine}_uses.cpp", f'#include "{theirs}/{theirs}.h"\n')
        return folder.name

    def test_description_length_limit(self):
        for length, refused in ((1, False), (120, False), (121, True), (3000, True)):
            with self.subTest(length=length):
                root = self.repository([(0, "low", "x" * length)])
                if refused:
                    with self.assertRaisesRegex(check_layers.Failure, rf"`low`.*{length} characters"):
                        check_layers.check(root)
                else:
                    self.assertEqual(check_layers.check(root), [])

    def test_includes_follow_the_levels(self):
        rows = [(0, "low", "the floor"), (1, "mid", "the middle"), (1, "side", "beside the middle"),
                (2, "top", "the top")]
        cases = (("mid", "low", None), ("top", "low", None), ("mid", "side", "beside"), ("mid", "top", "above"),
                 ("low", "mid", "above"))
        for mine, theirs, reason in cases:
            with self.subTest(include=f"{mine} -> {theirs}"):
                problems = check_layers.check(self.repository(rows, [(mine, theirs)]))
                if reason is None:
                    self.assertEqual(problems, [])
                else:
                    self.assertEqual(len(problems), 1)
                    self.assertIn(f"a target {reason} it", problems[0])

    def test_this_repository_keeps_its_rules(self):
        self.assertEqual(check_layers.check(ROOT), [])


class DocsCheck(unittest.TestCase):
    def repository(self, readme, guide="# Guide\n\n## Loops\n"):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        root = folder.name
        write(root, "README.md", readme)
        write(root, "docs/user-guide.md", guide)
        write(root, "docs/pictures/window.png", "")
        write(root, "scripts/run.sh", "")
        write(root, "tools/cut/CMakeLists.txt", "add_executable(orvane-cut main.cpp)\n"
                                                "add_executable( orvane_gallery EXCLUDE_FROM_ALL main.cpp)\n")
        write(root, "src/app/CMakeLists.txt", "add_executable(orvane main.cpp)\n")
        return root

    def test_names_that_exist_pass(self):
        root = self.repository("![w](docs/pictures/window.png)\n\n    bash scripts/run.sh\n\n"
                               "`orvane`, `build/*/bin/orvane-cut` and `orvane_gallery`; see "
                               "[loops](docs/user-guide.md#loops), ~/orvane-old, https://example.org/x.png\n")
        self.assertEqual(check_docs.check(root), [])

    def test_each_missing_name_is_reported(self):
        cases = (
            ("![w](docs/pictures/gone.png)", "docs/pictures/gone.png: no such file"),
            ("[guide](docs/user-guide.md#sync)", "docs/user-guide.md#sync: no such section"),
            ("[page](docs/none.md)", "docs/none.md: no such file"),
            ("    bash scripts/gone.sh", "scripts/gone.sh: no such script"),
            ("python3 scripts/check_gone.py", "scripts/check_gone.py: no such script"),
            ("`orvane-stretch --help`", "orvane-stretch: no program of that name"),
            ("`build/*/bin/orvane_old_gallery`", "orvane_old_gallery: no program of that name"),
        )
        for text, problem in cases:
            with self.subTest(text=text):
                problems = check_docs.check(self.repository(text + "\n"))
                self.assertEqual(len(problems), 1, problems)
                self.assertIn(problem, problems[0])

    def test_guide_pictures_and_missing_guide(self):
        root = self.repository("text\n", guide="# Guide\n\n![p](pictures/window.png) ![q](pictures/gone.png)\n")
        self.assertEqual(check_docs.check(root), ["docs/user-guide.md: pictures/gone.png: no such file"])
        os.remove(os.path.join(root, "docs/user-guide.md"))
        self.assertEqual(check_docs.check(root), ["docs/user-guide.md: missing"])

    def test_section_names_follow_the_headings(self):
        cases = (("Play, cue and hot cues", "play-cue-and-hot-cues"), ("The `deck` (level 11)", "the-deck-level-11"),
                 ("Sync and key lock", "sync-and-key-lock"))
        for heading, anchor in cases:
            with self.subTest(heading=heading):
                self.assertEqual(check_docs.anchor(heading), anchor)

    def test_this_repository_names_what_exists(self):
        self.assertEqual(check_docs.check(ROOT), [])


def diagram_svg(boxes, arrows):
    """The parts of a Graphviz SVG that the documentation check reads."""
    items = [f'<g id="node{n}" class="node">\n<title>{box}</title>\n</g>' for n, box in enumerate(boxes)]
    items += [f'<g id="edge{n}" class="edge">\n<title>{a}&#45;&gt;{b}</title>\n</g>' for n, (a, b) in enumerate(arrows)]
    return "<svg>\n" + "\n".join(items) + "\n</svg>\n"


class DocsCheckOfLayers(unittest.TestCase):
    """The layer table's rows against the engine page's sections and diagram:
    `dsp_mix` (src/dsp/mix) includes `dsp_core` (src/dsp/core)."""

    ROWS = ((1, "dsp_core", "src/dsp/core"), (2, "dsp_mix", "src/dsp/mix"))

    def repository(self, sections, boxes, arrows):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        root = folder.name
        write(root, "README.md", "text\n")
        write(root, "docs/user-guide.md", "# Guide\n")
        table = ["| level | target | folder | what |", "|---|---|---|---|"]
        table += [f"| {level} | `{target}` | `{path}` | a target |" for level, target, path in self.ROWS]
        write(root, "docs/architecture.md", "# Layers\n\n" + "\n".join(table) + "\n\n"
              "| files in | may include only | may not include |\n|---|---|---|\n")
        write(root, "docs/engine.md", "# Engine\n\n" + "".join(f"## {s}\n\ntext\n\n" for s in sections))
        write(root, "src/dsp/core/core.h", "#pragma once\n")
        write(root, "src/dsp/mix/mix.cpp", '#include "dsp/core/core.h"\n')
        write(root, "docs/pictures/diagram-engine.svg", diagram_svg(boxes, arrows))
        return root

    SECTIONS = ["`dsp_core` (level 1, `src/dsp/core`)", "`dsp_mix` (level 2, `src/dsp/mix`)"]
    BOXES = ["dsp_core", "dsp_mix"]
    ARROWS = [("dsp_mix", "dsp_core")]

    def test_each_row_needs_its_section(self):
        self.assertEqual(check_docs.check(self.repository(self.SECTIONS, self.BOXES, self.ARROWS)), [])
        cases = (
            ("no section", self.SECTIONS[:1]),
            ("another level", [self.SECTIONS[0], "`dsp_mix` (level 3, `src/dsp/mix`)"]),
            ("another folder", [self.SECTIONS[0], "`dsp_mix` (level 2, `src/dsp/mixer`)"]),
        )
        for what, sections in cases:
            with self.subTest(what=what):
                problems = check_docs.check(self.repository(sections, self.BOXES, self.ARROWS))
                self.assertEqual(len(problems), 1, problems)
                self.assertIn("docs/engine.md: no section for the layer row `dsp_mix`", problems[0])

    def test_a_diagram_drawn_again_must_equal_the_committed_one(self):
        cases = (
            ("an arrow missing", self.BOXES, [], "arrow dsp_mix -> dsp_core new"),
            ("an arrow too many", self.BOXES, self.ARROWS + [("dsp_core", "dsp_mix")], "arrow dsp_core -> dsp_mix gone"),
            ("a box missing", ["dsp_mix"], self.ARROWS, "box dsp_core new"),
            ("a box too many", self.BOXES + ["dsp_old"], self.ARROWS, "box dsp_old gone"),
        )
        for what, boxes, arrows, change in cases:
            with self.subTest(what=what):
                problems = check_docs.check(self.repository(self.SECTIONS, boxes, arrows))
                self.assertEqual(len(problems), 1, problems)
                self.assertTrue(problems[0].startswith("docs/pictures/diagram-engine.svg: stale"), problems[0])
                self.assertIn(change, problems[0])

    def test_the_committed_diagrams_read_as_drawn(self):
        """The check reads Graphviz's own SVG: a page drawn by dot gives back its boxes and arrows."""
        diagrams = load("diagrams")
        if subprocess.run(["which", "dot"], capture_output=True).returncode != 0:
            self.skipTest("Graphviz's dot is not installed")
        targets = {"dsp_core", "dsp_mix"}
        text = diagrams.page_graph("engine", targets, {"dsp_core": 1, "dsp_mix": 2, "deck": 3},
                                   {"dsp_core": "engine", "dsp_mix": "engine", "deck": "library"},
                                   {("dsp_mix", "dsp_core"), ("dsp_mix", "deck"), ("dsp_core", "deck")})
        svg = subprocess.run(["dot", "-Tsvg"], input=text, capture_output=True, text=True, check=True).stdout
        self.assertEqual(check_docs.svg_drawing(svg),
                         ({"dsp_core", "dsp_mix", "page library"},
                          {("dsp_mix", "dsp_core"), ("dsp_core", "page library")}))


# Prints one page's diagram text for twenty targets in two levels, each
# calling the next and one of them a target of another page.
PAGE_GRAPH = """
import sys
sys.path.insert(0, sys.argv[1])
import diagrams
targets = {f"target_{n}" for n in range(20)}
levels = {t: int(t.split("_")[1]) % 2 for t in targets} | {"elsewhere": 0}
groups = {t: "engine" for t in targets} | {"elsewhere": "library"}
edges = {(f"target_{n}", f"target_{n + 1}") for n in range(19)} | {("target_3", "elsewhere")}
sys.stdout.write(diagrams.page_graph("engine", targets, levels, groups, edges))
"""


class Diagrams(unittest.TestCase):
    def test_the_same_table_draws_the_same_text_in_every_run(self):
        """Drawn again without a change, the pictures stay the same files."""
        texts = []
        for seed in ("1", "2", "3"):
            environment = dict(os.environ, PYTHONHASHSEED=seed)
            texts.append(subprocess.run([sys.executable, "-c", PAGE_GRAPH, SCRIPTS], env=environment,
                                        capture_output=True, text=True, check=True).stdout)
        self.assertIn('"target_3" -> "page library"', texts[0])
        self.assertEqual(texts[1], texts[0])
        self.assertEqual(texts[2], texts[0])


class StandaloneCheck(unittest.TestCase):
    def test_a_source_leaning_on_the_test_header_fails_and_on_the_qt_header_passes(self):
        # Both precompiled headers provide std::vector; the source names it
        # without its include. Only the library header takes part in the check.
        with tempfile.TemporaryDirectory() as tmp:
            unity = os.path.join(tmp, "Unity", "unity_0_cxx.cxx")
            source = os.path.join(tmp, "uses_vector.cpp")
            write(tmp, "uses_vector.cpp", "std::vector<int> numbers;\n")
            for folder, compiles in (("orvane_pch_tests.dir", False), ("orvane_pch_qt.dir", True)):
                with self.subTest(folder):
                    header = os.path.join(tmp, folder, "cmake_pch.hxx")
                    write(tmp, os.path.join(folder, "cmake_pch.hxx"), "#include <vector>\n")
                    command = f"c++ -std=c++20 -Winvalid-pch -include {header} -o unity.o -c {unity}"
                    args = check_standalone.standalone_command(command, unity, source)
                    self.assertIn("-fsyntax-only", args)
                    result = subprocess.run(args, cwd=tmp, capture_output=True, text=True, check=False)
                    self.assertEqual(result.returncode == 0, compiles, result.stderr)

    @unittest.skipUnless(shutil.which("clang++"), "clang++ is not installed")
    def test_clang_compiles_a_batch_in_one_unit_and_fails_what_only_gcc_accepts(self):
        # A reference to one lane of a GCC vector: GCC takes it, clang does
        # not. Beside the precompiled header lies a file clang cannot read as
        # one, as GCC's own would be.
        sources = {
            "plain.cpp": "#include <vector>\nint count(const std::vector<int>& v) { return int(v.size()); }\n",
            "lanes.cpp": "using Lanes = float __attribute__((vector_size(16)));\n"
                         "float& lane(Lanes& v, int i) { return v[i]; }\n",
        }
        with tempfile.TemporaryDirectory() as tmp:
            unity = os.path.join(tmp, "Unity", "unity_0_cxx.cxx")
            header = os.path.join(tmp, "orvane_pch_qt.dir", "cmake_pch.hxx")
            write(tmp, os.path.join("orvane_pch_qt.dir", "cmake_pch.hxx"), "#include <vector>\n")
            write(tmp, os.path.join("orvane_pch_qt.dir", "cmake_pch.hxx.gch"), "not a clang header\n")
            command = f"c++ -std=c++20 -include {header} -o unity.o -c {unity}"
            for name, text in sources.items():
                write(tmp, name, text)
            for names, passes in ((["plain.cpp"], True), (["plain.cpp", "lanes.cpp"], False)):
                with self.subTest(names=names):
                    alone = [(os.path.join(tmp, n), command, tmp, unity) for n in names]
                    jobs = check_standalone.clang_jobs(alone, "clang++", tmp)
                    self.assertEqual(len(jobs), 1)
                    name, code, errors = check_standalone.check(jobs[0])
                    self.assertEqual(code == 0, passes, errors)
                    for n in names:
                        self.assertIn(n, name)
                    if not passes:
                        self.assertIn("lanes.cpp", errors)
                        lanes = alone[-1][0]
                        gcc = check_standalone.check(
                            (lanes, check_standalone.standalone_command(command, unity, lanes), tmp))
                        self.assertEqual(gcc[1], 0, gcc[2])


# A test program's listing (--gtest_list_tests): suites with their tests
# ("Off" is also one of CMake's false constants).
LISTING = """Small.
  One
  Two
Big.
  A
  B
  C
  D
  E
Off.
  DISABLED_Only
Param/Case.  # TypeParam = int
  First
  DISABLED_Second
Last.
  One
"""


class SuiteGroups(unittest.TestCase):
    """The add_test lines written for a program with the listing above."""

    def groups(self, per_process):
        with tempfile.TemporaryDirectory() as tmp:
            program = os.path.join(tmp, "program")
            write(tmp, "listing.txt", LISTING)
            write(tmp, "program", f"#!/bin/sh\ncat '{os.path.join(tmp, 'listing.txt')}'\n")
            os.chmod(program, 0o755)
            out = os.path.join(tmp, "suites.cmake")
            script = os.path.join(tmp, "write.cmake")
            write(tmp, "write.cmake",
                  f'include("{ROOT}/cmake/OrvaneTestSuitesList.cmake")\n'
                  f'orvane_write_test_suites("{program}" "{out}" "{tmp}" {per_process})\n')
            subprocess.run(["cmake", "-P", script], check=True, capture_output=True, text=True)
            with open(out, encoding="utf-8") as file:
                text = file.read()
        tests = re.findall(r"add_test\(\[==\[(.*?)\]==\] \S+ \[==\[--gtest_filter=(.*?)\]==\]\)", text)
        disabled = re.findall(r"set_tests_properties\(\[==\[(.*?)\]==\] PROPERTIES DISABLED TRUE", text)
        timeouts = dict(re.findall(r"set_tests_properties\(\[==\[(.*?)\]==\] PROPERTIES .* TIMEOUT (\d+)", text))
        return tests, disabled, timeouts

    def test_suites_share_a_process_up_to_the_limit_and_a_larger_one_runs_alone(self):
        cases = {
            # per_process: the groups' names in order
            0: ["Small", "Big", "Off", "Param/Case", "Last"],
            3: ["Small", "Big", "Off", "Param/Case+Last"],
            7: ["Small+Big", "Off", "Param/Case+Last"],
            100: ["Small+Big+Param/Case+Last", "Off"],
        }
        for per_process, names in cases.items():
            with self.subTest(per_process=per_process):
                tests, disabled, timeouts = self.groups(per_process)
                self.assertEqual(sorted(name for name, _ in tests), sorted(names))
                self.assertEqual(disabled, ["Off"])
                for name, pattern in tests:
                    self.assertEqual(pattern, ":".join(s + ".*" for s in name.split("+")))
        _, _, timeouts = self.groups(100)
        # Ten minutes and two for each further enabled test (2 + 5 + 1 + 1).
        self.assertEqual(timeouts["Small+Big+Param/Case+Last"], str(600 + 120 * 8))


if __name__ == "__main__":
    unittest.main()
