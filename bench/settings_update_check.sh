#!/usr/bin/env bash
# The update check against a local HTTPS server on 127.0.0.1 (a test certificate authority made
# here with the openssl command line): the time from "Update Now" to the answer, and how many
# repaints per second the windows make while a stalled server is waited for.
# Usage: bench/settings_update_check.sh [build-dir] [rounds]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
rounds=${2:-30}
out="$here/bench/out/update"
cmake --build "$build" --target zandoval_update_bench -j2 >/dev/null
if [ ! -f "$out/pki/server.pem" ]; then
  sh "$here/tests/settings/update/tools/make_test_pki.sh" "$out/pki"
fi
QT_QPA_PLATFORM=offscreen "$build/bench/zandoval_update_bench" "$out/pki" \
  "$here/tests/settings/update/tools/https_server.py" "$rounds"
