#!/usr/bin/env python3
"""Prints, after a failed ctest run, the part of each failed test's output
that says why.

ctest's own summary only names the failed tests, and a long run's log is
usually cut to its last lines. A ctest test runs whole test suites, so for
each failed case of it this prints that case's own lines (from its start to
its failure), at most the given number; a test that ended without a failed
case (a crash, a sanitizer report, a time-out) gets its last lines, which
name the case that was running.
Usage: failed-output.py <build dir> [lines per case]
"""
import pathlib
import re
import sys


def case_sections(output: str):
    """The lines of each failed case: (name, lines)."""
    sections = []
    for failed in re.finditer(r"^\[  FAILED  \] (\S+?)(?:, where .*)? \(\d+ ms\)$", output, re.M):
        name = failed.group(1)
        start = output.rfind(f"[ RUN      ] {name}\n", 0, failed.start())
        if start >= 0:
            sections.append((name, output[start:failed.end()].splitlines()))
    return sections


def main() -> int:
    build = pathlib.Path(sys.argv[1])
    keep = int(sys.argv[2]) if len(sys.argv) > 2 else 40
    temp = build / "Testing" / "Temporary"
    failed_file = temp / "LastTestsFailed.log"
    log_file = temp / "LastTest.log"
    if not failed_file.exists() or not log_file.exists():
        return 0
    failed = [line.split(":", 1)[1].strip() for line in failed_file.read_text(errors="replace").splitlines()
              if ":" in line]
    log = log_file.read_text(errors="replace")
    for name in failed:
        match = re.search(r"^\d+/\d+ Test: " + re.escape(name) + r"\n(.*?)<end of output>", log, re.S | re.M)
        if not match:
            print(f"==== output of {name} ====\n(not found in the test log)")
            continue
        output = match.group(1)
        sections = case_sections(output)
        if not sections:
            print(f"==== output of {name} (last {keep} lines) ====")
            print("\n".join(output.splitlines()[-keep:]))
        for case, lines in sections:
            print(f"==== output of {case} (last {keep} of its lines) ====")
            print("\n".join(lines[-keep:]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
