#!/usr/bin/env bash
# Installs what is missing, builds the application (Release) and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build/release" Release -DORVANE_BUILD_TESTS=OFF -DORVANE_BUILD_BENCH=OFF
# Chromium (the SoundCloud login window) refuses to run as root inside its
# sandbox; only as root is the sandbox switched off.
if [ "$(id -u)" = 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
exec "$root/build/release/bin/orvane" "$@"
