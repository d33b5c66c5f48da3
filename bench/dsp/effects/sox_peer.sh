#!/usr/bin/env bash
# Times a sox effect on 60 s of stereo 44.1 kHz float noise against sox's
# plain copy of the same file and prints the effect's cost in ns per stereo
# frame, the peer figure of the effect benchmarks. Installs sox when missing.
#   bench/dsp/effects/sox_peer.sh equalizer 1000 1q 6
#   bench/dsp/effects/sox_peer.sh equalizer 1000 1q 6 -- 10   # the effect 10 times in a row
set -euo pipefail
if ! command -v sox >/dev/null; then
  sudo apt-get install -y sox >/dev/null
fi
effect=()
repeat=1
while [ $# -gt 0 ]; do
  if [ "$1" = "--" ]; then repeat=$2; break; fi
  effect+=("$1"); shift
done
if [ ${#effect[@]} -eq 0 ]; then
  echo "usage: $0 <sox effect and arguments> [-- <times in a row>]" >&2
  exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
frames=$((60 * 44100))
sox -n -r 44100 -c 2 -e floating-point -b 32 "$work/in.wav" synth 60 whitenoise vol 0.5
chain=()
for _ in $(seq "$repeat"); do chain+=("${effect[@]}"); done
best() {  # the best of five runs, in seconds
  local best=""
  for _ in 1 2 3 4 5; do
    local t0 t1
    t0=$(date +%s.%N)
    "$@"
    t1=$(date +%s.%N)
    best=$(echo "$t0 $t1 $best" | awk '{ d = $2 - $1; if ($3 == "" || d < $3) print d; else print $3 }')
  done
  echo "$best"
}
copy=$(best sox -V1 "$work/in.wav" -e floating-point "$work/out.wav")
with=$(best sox -V1 "$work/in.wav" -e floating-point "$work/out.wav" "${chain[@]}")
awk -v c="$copy" -v w="$with" -v f="$frames" -v e="${chain[*]}" \
  'BEGIN { printf "sox %s: %.2f ns per stereo frame (copy %.3f s, with effect %.3f s)\n", e, (w - c) * 1e9 / f, c, w }'
