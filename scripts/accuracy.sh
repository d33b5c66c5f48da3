#!/usr/bin/env bash
# On demand (not run by the test command): accuracy of the analysis tools on
# the generated test corpus, next to peer programs on the same WAV files.
#   scripts/accuracy.sh <folder> [options of scripts/accuracy.py]
# Installs what it needs when missing (FluidSynth and its General MIDI sound
# font, the aubio tools and Python module, bpm-tools, sox which feeds bpm, and
# FFmpeg whose ebur128 filter measures loudness), builds the tools in
# build/accuracy, writes the corpus into <folder>
# (WAV files already there are kept), runs the tools and peers and prints the
# tables.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 1 ]; then
  echo "usage: scripts/accuracy.sh <folder>" >&2
  exit 2
fi
folder=$1
shift

# The Debian python3-aubio module lives in the system interpreter's path.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
need=()
command -v fluidsynth >/dev/null || need+=(fluidsynth)
[ -f /usr/share/sounds/sf2/FluidR3_GM.sf2 ] || need+=(fluid-soundfont-gm)
command -v aubioonset >/dev/null || need+=(aubio-tools)
"$python" -c 'import aubio' 2>/dev/null || need+=(python3-aubio)
command -v bpm >/dev/null || need+=(bpm-tools)
command -v sox >/dev/null || need+=(sox)
command -v ffmpeg >/dev/null || need+=(ffmpeg)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${need[@]}"
fi

build="$root/build/accuracy"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANE_BUILD_BENCH=OFF >/dev/null
# CMAKE_BUILD_PARALLEL_LEVEL limits the build jobs when set.
cmake --build "$build" --target orvane-testpieces orvane-beats orvane-key orvane-analyse

"$build/bin/orvane-testpieces" --keep "$folder"
"$python" "$root/scripts/accuracy.py" "$folder" "$build/bin" "$@"
