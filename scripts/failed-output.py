#!/usr/bin/env python3
"""Prints, after a failed ctest run, the end of each failed test's output.

ctest's own summary only names the failed tests, and a long run's log is
usually cut to its last lines; this repeats the part that says why.
Usage: failed-output.py <build dir> [lines per test]
"""
import pathlib
import re
import sys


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
        print(f"==== output of {name} (last {keep} lines) ====")
        if not match:
            print("(not found in the test log)")
            continue
        lines = match.group(1).splitlines()
        print("\n".join(lines[-keep:]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
