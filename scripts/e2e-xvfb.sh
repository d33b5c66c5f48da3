#!/usr/bin/env bash
# The end-to-end run under a virtual display: builds the program and its
# end-to-end run (orvane-e2e, tools/e2e) in the release tree, then plays the
# program from its window on a 1280 x 800 and on a 1920 x 1080 screen, with
# "-debug" so that the run also edits an effect on the settings window's
# effects page. Each run prints its report (the level and frequency after each
# step, the crossfader figure, the GUI thread's time per engine tick and the
# process's CPU load, idle and playing, the effects page's filter parameter);
# the whole-window screenshots stay in <tree>/e2e/e2e-<width>x<height>.png,
# the effects tabs' beside them (e2e-<width>x<height>-effects-tab.png, and
# -effects-delay.png, -effects-chorusflanger.png, -effects-parameq.png,
# -effects-reverb.png, -effects-phaser.png, -effects-resonancelp.png,
# -effects-agc.png and -effects-dynamics.png), the mapping tab after the
# chosen file (-mapping-tab.png) and after an imported one
# (-mapping-import.png), the main window in mapping mode (-mapping-mode.png)
# and with a learned row's action options (-mapping-learned.png),
# and the keyboard page with its learned F7 row (e2e-<width>x<height>-keyboard.png).
#   ORVANE_E2E_BUILD=<dir>  another build tree (default: build/release, made
#                           as scripts/bench.sh makes it, with unity builds,
#                           when missing)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
dir=${ORVANE_E2E_BUILD:-$root/build/release}
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANE_BUILD_TESTS=OFF \
    -DORVANE_BUILD_BENCH=ON -DCMAKE_UNITY_BUILD=ON >/dev/null
fi
cmake --build "$dir" --target orvane orvane-e2e
# A sanitizer tree given in ORVANE_E2E_BUILD reports as the test command's does.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/support/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Chromium (the SoundCloud login window): no GPU on the virtual display, and
# no sandbox as root, where Chromium refuses it.
export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:-} --disable-gpu"
if [ "$(id -u)" = 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
shots="$dir/e2e"
mkdir -p "$shots"
status=0
for screen in 1280x800 1920x1080; do
  echo "== orvane-e2e on a ${screen/x/ x } screen"
  if ! timeout 600 xvfb-run -a -s "-screen 0 ${screen}x24" \
      "$dir/bin/orvane-e2e" -debug --timeout 570 --screenshot "$shots/e2e-$screen.png"; then
    status=1
  fi
done
echo "screenshots: $shots"
exit $status
