#!/usr/bin/env bash
# On demand: builds the ThreadSanitizer tree and runs the tests (optionally only
# those matching the regular expression given as first argument).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=$root/tests/support/tsan.supp"
"$root/scripts/build.sh" "$root/build/tsan" Debug -DORVANE_SANITIZE=thread -DORVANE_BUILD_BENCH=OFF
cd "$root/build/tsan"
if [ $# -gt 0 ]; then
  ctest --output-on-failure -j "$(nproc)" --timeout 600 -R "$1"
else
  ctest --output-on-failure -j "$(nproc)" --timeout 600
fi
