#!/usr/bin/env bash
# Start-up time and idle memory of the program under a virtual X display.
# Usage: bench/app/startup.sh [build-dir] [runs]
# For each run: milliseconds from the process start to the main window being created and to
# its first showing (the splash's deliberate fade is skipped) as the program counts them, the
# same for the showing as seen from outside (wall), and the resident memory (VmRSS) after three
# idle seconds. The program runs from a copy in a temporary folder, so nothing is
# written into the build's program folder.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
runs=${2:-5}
work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT

mkdir -p "$work/prog" "$work/run" "$work/home"
chmod 700 "$work/run"
cp "$build/Zandoval/Zandoval" "$work/prog/"
for item in LibAV format.dat data Complete.wav; do
  [ -e "$build/Zandoval/$item" ] && ln -s "$build/Zandoval/$item" "$work/prog/$item"
done

exec 3< <(Xvfb -displayfd 1 -screen 0 1280x900x24 -nolisten tcp 2>/dev/null)
xvfb=$!
read -r -t 20 display <&3
export DISPLAY=":$display" XDG_RUNTIME_DIR="$work/run" HOME="$work/home"
export XDG_CONFIG_HOME="$work/home/.config" ZANDOVAL_TEST_NO_SPLASH=1
export QT_LOGGING_RULES="zandoval.startup.info=true"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
printf "%-4s %12s %12s %12s %12s\n" run created_ms shown_ms rss_kib wall_shown_ms
for i in $(seq 1 "$runs"); do
  log="$work/log$i"
  : > "$log"
  start=$(now_ms)
  "$work/prog/Zandoval" 2> "$log" &
  pid=$!
  created=""; shown=""
  for _ in $(seq 1 3000); do
    [ -z "$created" ] && grep -q "main window created" "$log" && created=$(( $(now_ms) - start ))
    [ -z "$shown" ] && grep -q "main window shown" "$log" && shown=$(( $(now_ms) - start )) && break
    sleep 0.005
  done
  sleep 3
  rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  [ "$i" = 1 ] && sed 's/^zandoval.startup: /  /' "$log" >&2
  # The program's own count from its process start (10 ms steps).
  c=$(sed -n 's/.*main window created \([0-9-]*\) ms.*/\1/p' "$log")
  s=$(sed -n 's/.*main window shown \([0-9-]*\) ms.*/\1/p' "$log")
  printf "%-4s %12s %12s %12s %12s\n" "$i" "$c" "$s" "$rss" "$shown"
done
