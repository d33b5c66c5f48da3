#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: first the
# normal build, then the AddressSanitizer/UndefinedBehaviorSanitizer build.
# ORVANE_SKIP_ASAN=1 skips the second pass.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/install-deps.sh"

"$root/scripts/build.sh" "$root/build/test" RelWithDebInfo
(cd "$root/build/test" && ctest --output-on-failure -j "$jobs" --timeout 300)

if [ "${ORVANE_SKIP_ASAN:-0}" != "1" ]; then
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
  export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  "$root/scripts/build.sh" "$root/build/asan" Debug -DORVANE_SANITIZE=address -DORVANE_BUILD_BENCH=OFF
  (cd "$root/build/asan" && ctest --output-on-failure -j "$jobs" --timeout 600)
fi
