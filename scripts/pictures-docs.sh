#!/usr/bin/env bash
# Makes the pictures of README.md and docs/user-guide.md (docs/pictures/*.png)
# and the subsystem diagrams (docs/pictures/diagram-*.svg) again, from the
# program's own tools under a virtual display: the end-to-end run (a deck
# playing, the effects tabs), the live main window (orvane_skin_screenshot),
# the settings window (orvane_settings_screenshot), the browser
# (orvane_browser_gallery) and the library check (orvane_checklib_screenshot).
# Each picture is scaled down and stored with a palette (pngquant), so that
# it stays small. Run it when the window changes, then look at the pictures.
#
#   bash scripts/pictures-docs.sh [build tree]      (default: build/asan)
#   ORVANE_PICTURES_NO_BUILD=1  uses the tools the tree has, building none
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$(cd "${1:-$root/build/asan}" && pwd)
out="$root/docs/pictures"
bin="$dir/bin"
"$root/scripts/install-deps.sh"

tools=(orvane-e2e orvane_skin_screenshot orvane_settings_screenshot
       orvane_browser_gallery orvane_checklib_screenshot orvane_sample_kit)
if [ -z "${ORVANE_PICTURES_NO_BUILD:-}" ]; then
  cmake --build "$dir" --target "${tools[@]}"
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=0:halt_on_error=1}"
export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:-} --disable-gpu"
if [ "$(id -u)" = 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
raw=$(mktemp -d)
trap 'rm -rf "$raw"' EXIT
mkdir -p "$out"

screen() { # <width>x<height> <command...>
  local size=$1
  shift
  timeout 1000 xvfb-run -a -s "-screen 0 ${size}x24" "$@" >"$raw/last.log" 2>&1 \
    || { echo "failed: $*" >&2; tail -20 "$raw/last.log" >&2; return 1; }
}

# keep <raw file> <name> <width> [<crop w:h:x:y>]: cut out, scaled to at most
# <width> pixels, 128 colours
keep() {
  local from=$1 name=$2 width=$3 crop=${4:+crop=$4,}
  ffmpeg -loglevel error -y -i "$from" -vf "${crop}scale='min($width,iw)':-2:flags=lanczos" "$raw/scaled.png"
  pngquant --force --quality 60-95 --speed 1 --strip 128 --output "$out/$name.png" "$raw/scaled.png"
  echo "docs/pictures/$name.png $(stat -c %s "$out/$name.png") bytes"
}

# The window of the end-to-end run with deck A playing a tone (its last
# picture, before the quit: the crossfader back in the middle, where both
# decks are heard; its picture at the B end, where deck A is silent, is not
# used), the deck and the mixer cut out of it, and the effects tabs the run
# edited.
screen 1920x1080 "$bin/orvane-e2e" -debug --no-timing --timeout 900 --screenshot "$raw/e2e.png" \
  || echo "the end-to-end run failed; the pictures it saved up to then are used" >&2
keep "$raw/e2e.png" main-window 1280
keep "$raw/e2e.png" deck 820 815:445:30:25
keep "$raw/e2e.png" mixer 232 232:445:844:25
keep "$raw/e2e-effects-tab.png" effects-editor 800
keep "$raw/e2e-effects-parameq.png" effects-parameq 800

# The live main window with deck 1's panel switched to the sampler and deck
# 2's to the sequencer, their slots and pads named as the program's own kits
# name them at the start (the sound files of tools/samplekit), and the
# slots' waveforms scanned from the kit's files, in the waveform colours of
# a first start, as the program shows them a moment after the start.
kit=()
slot=1001
for sound in HiHat Snare Kick Ride; do
  kit+=("scan:$slot:$bin/Samples/$sound.m4a")
  slot=$((slot + 1))
done
screen 1920x1080 "$bin/orvane_skin_screenshot" 1432 600 "$raw/panels.png" "A_sampler;B_arranger" \
  "45:1:HiHat,Snare,Kick,Ride" "67:20001:1 Kick" "67:20002:2 Snare" "67:20003:3 Clap" "67:20004:4 Open HiHat" \
  "${kit[@]}"
keep "$raw/panels.png" sampler 570 570:262:31:208
keep "$raw/panels.png" sequencer 570 570:262:831:208

# The settings window's pages and the recording's save question, as a user
# named "dj" with an English locale sees them: the pages run on a file system
# of their own whose /home is empty, their home being /home/dj (where the
# mapping page finds its files). Where no mount namespace can be made (or the
# tree lies under /home), they run in a temporary home.
as_dj=()
if [ "$(id -u)" = 0 ]; then userns=(); else userns=(--map-root-user); fi
case "$dir $root $raw" in
  */home/*) ;;
  *)
    if unshare --mount "${userns[@]}" --propagation private true 2>/dev/null; then
      as_dj=(unshare --mount "${userns[@]}" --propagation private sh -c \
        'mount -t tmpfs -o mode=755 tmpfs /home && mkdir /home/dj && ORVANE_SCREENSHOT_HOME=/home/dj exec "$@"' sh)
    fi
    ;;
esac
[ ${#as_dj[@]} -gt 0 ] || echo "no mount namespace: the settings pictures show a temporary home" >&2
for page in audio record mixer general browser mapping keyboard; do
  screen 1280x900 env -u LC_ALL -u LC_MESSAGES -u LC_NUMERIC -u LANGUAGE LANG=en_GB.UTF-8 "${as_dj[@]}" "$bin/orvane_settings_screenshot" "$page" "$raw/settings-$page.png"
  keep "$raw/settings-$page.png" "settings-$page" 700
done
screen 1280x900 "$bin/orvane_settings_screenshot" save-record "$raw/save-record.png"
keep "$raw/save-record.png" save-record 220 220:250:440:265

# The browser over a generated library, and the library check.
for scene in search playlist-menu automix-menu; do
  screen 1920x1080 "$bin/orvane_browser_gallery" "$scene" "$raw/browser-$scene.png"
  keep "$raw/browser-$scene.png" "browser-$scene" 1000
done
screen 1920x1080 "$bin/orvane_checklib_screenshot" "$raw/check.png"
keep "$raw/check.png" library-check 800

python3 "$root/scripts/diagrams.py" "$root"
du -ch "$out"/*.png | tail -1
