#!/usr/bin/env bash
# Runs the tests under load: ctest with several test processes per core, for
# several rounds, then prints each test that failed with the number of rounds
# it failed in, and the load average seen.
#   scripts/stress-tests.sh [regex] [processes-per-core] [rounds]
# An empty regex runs every test. The tree is the test command's (build/asan,
# or ORVANE_STRESS_BUILD); it must be built already (bash scripts/test.sh, or
# scripts/build.sh with the same arguments). Exits 1 when any test failed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
regex=${1:-}
per_core=${2:-3}
rounds=${3:-3}
build=${ORVANE_STRESS_BUILD:-$root/build/asan}
if [ ! -f "$build/CTestTestfile.cmake" ]; then
  echo "stress-tests: no built test tree at $build (run bash scripts/test.sh first)" >&2
  exit 2
fi
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
processes=$(( $(nproc) * per_core ))
failures=$(mktemp)
logs=$(mktemp -d)
trap 'rm -f "$failures"' EXIT
highest_load=0
for round in $(seq 1 "$rounds"); do
  start=$(date +%s)
  (cd "$build" && ctest --output-on-failure -j "$processes" --timeout 900 ${regex:+-R "$regex"} \
      >"$logs/round-$round.log" 2>&1) || true
  load=$(cut -d' ' -f1 /proc/loadavg)
  highest_load=$(python3 -c "print(max($highest_load, $load))")
  summary=$(grep -E "tests passed|tests failed" "$logs/round-$round.log" | tail -1 || true)
  echo "round $round: $summary ($(( $(date +%s) - start )) s, load average $load)"
  # The round's own list (ctest leaves an older LastTestsFailed.log behind
  # when a round passes).
  sed -n '/The following tests FAILED:/,/^Errors while running CTest/p' "$logs/round-$round.log" |
    sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (.*)$/\1/p' >>"$failures"
done
echo "processes: $processes ($per_core per core), rounds: $rounds, highest load average: $highest_load"
echo "round logs (with the failed tests' output): $logs"
if [ -s "$failures" ]; then
  echo "failed tests (rounds failed):"
  sort "$failures" | uniq -c | sort -rn
  exit 1
fi
echo "no test failed"
