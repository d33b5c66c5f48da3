#!/usr/bin/env bash
# On demand: builds the benchmarks in the release tree and runs those whose
# executable name matches the regular expression given as first argument (all
# when none is given); further arguments go to every benchmark, for example
#   bash scripts/bench.sh loudness --benchmark_filter=EBU
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
dir="$root/build/release"
"$root/scripts/build.sh" "$dir" Release -DORVANE_BUILD_TESTS=OFF -DORVANE_BUILD_BENCH=ON
pattern=${1:-.}
shift || true
for bench in "$dir"/bin/*_bench; do
  name=$(basename "$bench")
  if [[ $name =~ $pattern ]]; then
    echo "== $name"
    "$bench" "$@"
  fi
done
