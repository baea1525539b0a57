#!/usr/bin/env bash
# Takes the pictures of the user manual (data/Help.html) from the program's real windows and
# puts them into data/help/. Run after a build; commit the pictures that changed.
# Usage: scripts/help_screenshots.sh [build-dir]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
mkdir -p "$here/data/help"
cmake --build "$build" -j2 --target test_app
QT_QPA_PLATFORM=offscreen ZANDOVAL_HELP_SHOTS="$here/data/help" \
  "$build/tests/app/test_app" --gtest_filter='HelpScreenshots.*'
ls -l "$here/data/help"
