#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the application need.
# Idempotent and quiet: only missing packages are installed, and the package
# lists are refreshed only when something has to be installed.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git python3
  # the standalone check's second compiler; the fuzz targets' compiler and its
  # sanitizer and libFuzzer run-time (clang 14)
  clang libclang-rt-14-dev
  # Qt 6
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-qpa-plugins
  qt6-declarative-dev qt6-svg-dev libqt6svg6
  # the SoundCloud login window: Qt WebEngine (Chromium; brings QtWebEngineProcess)
  qt6-webengine-dev
  libgl-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # the library load benchmark's baseline: SQLite read directly
  libsqlite3-dev
  # the effect benchmarks' peer: sox (bench/dsp/effects/effect_peer.py)
  sox
  # fonts: the compiled-in pictures' text and the font registration tests
  fonts-dejavu-core
  # fonts: what the skin's captions and texts get in place of the families
  # they ask for (Liberation Sans for "Arial", DejaVu Sans Condensed and others)
  fonts-liberation fonts-liberation2 fonts-dejavu-extra
  # screenshots of windows on a virtual display
  xvfb xauth
  # the documentation's pictures (scripts/pictures-docs.sh): palette PNGs, diagrams
  pngquant graphviz
  # the file-manager launcher's test runs a private message bus
  dbus-daemon
  # the SoundCloud access token in the desktop's secret store: QtKeychain
  # (libsecret is loaded at run time, no package depends on it); its tests run
  # GNOME Keyring's Secret Service on a private bus; zlib for the credential
  # scrambler's bounded inflate
  qtkeychain-qt6-dev libsecret-1-0 gnome-keyring dbus-bin zlib1g-dev
  # online tests: certificates made at test time; the upload benchmark's peer
  openssl curl
  # signal processing
  libfftw3-dev
  # loudness tests and benchmarks: libebur128 as a reference measurement
  libebur128-dev
  # sound layer: external MP3 encoder; ffmpeg decodes written files in tests
  # and encodes the four copies of the rendered song of the encodings test
  lame ffmpeg
  # the encodings test renders a song of the test corpus: FluidSynth and a
  # small General MIDI sound font (6 MB)
  fluidsynth timgm6mb-soundfont
  # sound layer: hardware output and recording, live device list
  portaudio19-dev libasound2-dev libjack-jackd2-dev libudev-dev
  # controllers: MIDI over PortMidi (ALSA sequencer), its device-set digest, HID devices
  libportmidi-dev libmd-dev libhidapi-dev
  # sound layer: file decoding (FFmpeg; the ffmpeg command above makes test fixtures)
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev
  # library: tag reading and writing (TagLib 1.13)
  libtag1-dev
  # engine: re-encoding finished recordings into Ogg Vorbis
  libvorbis-dev libogg-dev
  # QR code tests: an independent decoder (zbarimg) and encoder (python3-qrcode,
  # run by Debian's /usr/bin/python3) as oracles; neither is linked
  zbar-tools python3-qrcode
  # party dialog tests: the printed PDF page rasterised by pdftoppm
  poppler-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
