#!/usr/bin/env bash
# On demand: the SoundCloud sign-in from the real program's window, twice in
# one home. A loopback stand-in of the service (tools/online/loopback_services.py)
# and a private session bus with its own unlocked GNOME Keyring serve both
# runs. The first run signs in on the settings window's connect tab through
# the login window and keeps the account with Ok; the second, a restart in
# the same home, must show the account connected without a new sign-in. Each
# then records deck 1 for a few seconds, shares the recording with "Save And
# Share" and uploads it through the upload dialog to the stand-in.
# Screenshots: <tree>/e2e/connect.png and connect-connect.png (the signed-in
# tab), connect-again.png and connect-again-connect-again.png (the restart),
# connect-upload-editing.png and connect-upload-finished.png (the upload
# dialog over the window, before Upload and with its link), and the same
# two for the restart (connect-again-upload-*.png).
#   ORVANE_E2E_BUILD=<dir>  another build tree (default: build/release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
dir=${ORVANE_E2E_BUILD:-$root/build/release}
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANE_BUILD_TESTS=OFF \
    -DORVANE_BUILD_BENCH=ON -DCMAKE_UNITY_BUILD=ON >/dev/null
fi
cmake --build "$dir" --target orvane-e2e
# No leak check here: the login window's view brings the software OpenGL
# driver into the process, which unloads it at exit and leaves a few small
# blocks without a module to name (the test command checks our own leaks).
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=0:halt_on_error=1}:detect_leaks=0:new_delete_type_mismatch=0"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/support/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:-} --disable-gpu"
if [ "$(id -u)" = 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi

work=$(mktemp -d)
service=""
cleanup() {
  [ -n "$service" ] && kill "$service" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 "$root/tools/online/loopback_services.py" --port "$port" >"$work/service.log" 2>&1 &
service=$!
for _ in $(seq 1 100); do
  python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 1)" 2>/dev/null && break
  sleep 0.1
done
export ORVANE_SOUNDCLOUD_API_URL="http://127.0.0.1:$port"
export ORVANE_SOUNDCLOUD_CONNECT_URL="http://127.0.0.1:$port"

shots="$dir/e2e"
mkdir -p "$shots"
export ORVANE_E2E_DIR="$dir" ORVANE_E2E_HOME="$work/home" ORVANE_E2E_SHOTS="$shots"
# Other runs on this machine start their X servers from :99 up; this one
# starts its search elsewhere, so that two starts at once do not meet.
export ORVANE_E2E_SERVER=$((200 + $$ % 600))
# The keyring keeps its secrets under the bus session's own home, apart from
# the program's, so the program's restart finds them as a user's desktop would.
export HOME="$work/desktop"
mkdir -p "$HOME"
unset XDG_CURRENT_DESKTOP
status=0
dbus-run-session -- bash -c '
  set -euo pipefail
  printf "orvane-e2e-keyring" | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null
  run() {
    # The recording, its encoding and its upload come on top of the usual
    # steps: the run gets more time than the default guard of the program.
    timeout 420 xvfb-run -a -n "$ORVANE_E2E_SERVER" -s "-screen 0 1280x800x24" \
      "$ORVANE_E2E_DIR/bin/orvane-e2e" -debug --no-timing --timeout 360 --home "$ORVANE_E2E_HOME" "$@"
  }
  echo "== orvane-e2e: sign in on the connect page"
  run --connect --screenshot "$ORVANE_E2E_SHOTS/connect.png"
  echo "== orvane-e2e: restart in the same home"
  run --connect-again --screenshot "$ORVANE_E2E_SHOTS/connect-again.png"
' || status=$?
if [ "$status" != 0 ]; then
  echo "== what the service received"
  cat "$work/service.log"
else
  grep '^track upload' "$work/service.log" || true
fi
echo "screenshots: $shots"
exit "$status"
