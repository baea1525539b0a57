#!/usr/bin/env bash
# Installs the Debian packages the project needs (only when one is missing) and builds.
# Usage: scripts/setup.sh [build-dir] [extra cmake args...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
shift || true

# python3, openssl: the update tests run a local HTTPS server with a certificate made at build time.
# fonts-wqy-microhei: the effect labels end in a full-width colon, which the default fonts lack.
# libqt6dbus6: restart and shut down through logind; dbus-daemon: the tests' private bus.
# clang, libclang-rt-14-dev: the fuzz targets of the parsers (clang's libFuzzer).
# libjpeg62-turbo-dev, libtiff-dev: snapshots as JPEG at quality 100 and as TIFF with a predictor.
# time, parallel: the benchmarks under bench/ (peak memory; ffmpeg runs side by side).
packages=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libqt6test6 libqt6dbus6 dbus-daemon
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev libavfilter-dev
  libsdl2-dev libcurl4-openssl-dev libssl-dev libjpeg62-turbo-dev libtiff-dev
  python3 openssl
  libgtest-dev googletest
  ffmpeg xvfb xauth x11-utils
  fonts-wqy-microhei
  clang libclang-rt-14-dev
  time parallel
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}" >&2
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} "$@"
fi
cmake --build "$build" -j2
