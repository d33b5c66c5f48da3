#!/usr/bin/env bash
# On demand: builds the optimised tree (RelWithDebInfo, no sanitizer) and runs
# the tests (optionally only those matching the regular expression given as
# first argument). The test command runs them in the sanitized tree instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build/test" RelWithDebInfo -DORVANE_BUILD_BENCH=OFF
cd "$root/build/test"
ctest --output-on-failure -j "$(nproc)" --timeout 300 ${1:+-R "$1"}
