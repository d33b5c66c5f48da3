#!/usr/bin/env bash
# The test command: installs what is missing, checks the layer rules of
# docs/architecture.md and that every picture, link and command README.md and
# docs/ name exists (with the two checks' own tests), then builds one
# AddressSanitizer/UndefinedBehaviorSanitizer tree (lightly optimised, with line
# information, assertions on) and runs every test in it. The optimised test
# pass is scripts/test-release.sh (on demand).
#   ORVANE_BUILD_BENCH=ON  also compiles the benchmarks in this tree (they are
#                          only timed in the release tree: scripts/bench.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/install-deps.sh"
python3 "$root/scripts/check_layers.py" "$root"
python3 "$root/scripts/check_docs.py" "$root"
python3 "$root/scripts/tests/test_checks.py"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
"$root/scripts/build.sh" "$root/build/asan" Debug -DORVANE_SANITIZE=address \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DCMAKE_UNITY_BUILD=ON -DORVANE_BUILD_BENCH="${ORVANE_BUILD_BENCH:-OFF}"
python3 "$root/scripts/check_standalone.py" "$root/build/asan"
status=0
(cd "$root/build/asan" && ctest --output-on-failure -j "$jobs" --timeout 600) || status=$?
if [ "$status" -ne 0 ]; then
  python3 "$root/scripts/failed-output.py" "$root/build/asan" 40
  exit "$status"
fi
