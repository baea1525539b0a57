#!/usr/bin/env bash
# The preview player against ffplay on the same virtual display (Xvfb), both with SDL's silent
# sound driver, playing the same generated 10 s 1920x1080 H.264 + AAC clip to its end in a
# 280x209 picture. Runs alternate between the two; medians count.
#
# Prints: median processor time (user + system, whole process) of each and the ratio
# zandoval / ffplay; the player's time from PlayMedia to the first painted picture; the largest
# difference between the playback clock and the time of the picture put up; the time from a
# seek to the painted picture at the target.
#
# Usage: bench/player_play.sh [build-dir] [runs]
# Needs Xvfb, ffplay (Debian package ffmpeg) and GNU time.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
runs=${2:-3}
[ -x /usr/bin/time ] || { echo "GNU time is missing (apt-get install time)" >&2; exit 1; }
cmake --build "$build" --target zandoval_player_bench -j2 >/dev/null
bench="$build/bench/zandoval_player_bench"

out="$here/bench/out"
mkdir -p "$out"
. "$here/bench/lib.sh"
src=$(test_source 1920x1080 48000 8000k)

work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")"
export SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb

cpu() { /usr/bin/time -f "%U %S" -o "$work/t" "$@" >"$work/stdout" 2>"$work/stderr" || {
  echo "failed: $*" >&2; cat "$work/stderr" >&2; exit 1; }; awk '{ printf "%.2f\n", $1 + $2 }' "$work/t"; }
median_of_lines() { sort -g | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

: >"$work/z"; : >"$work/f"; : >"$work/first"; : >"$work/av"
for i in $(seq "$runs"); do
  cpu "$bench" play "$src" >>"$work/z"
  awk '/first_picture_ms/ { print $2 >> "'"$work/first"'" } /av_max_ms/ { print $2 >> "'"$work/av"'" }' "$work/stdout"
  cpu ffplay -hide_banner -loglevel error -autoexit -x 280 -y 209 "$src" >>"$work/f"
done
"$bench" seek "$src" >"$work/seek"

z=$(median_of_lines <"$work/z"); f=$(median_of_lines <"$work/f")
echo "load $(cut -d' ' -f1-3 /proc/loadavg), runs $runs"
echo "processor seconds: zandoval $z, ffplay $f, ratio $(awk -v a="$z" -v b="$f" 'BEGIN { printf "%.2f", a / b }')"
echo "first picture ms (median of runs): $(median_of_lines <"$work/first") (runs: $(tr '\n' ' ' <"$work/first"))"
echo "largest clock - picture difference ms (median of runs): $(median_of_lines <"$work/av") (runs: $(tr '\n' ' ' <"$work/av"))"
echo "seek to painted picture ms: $(awk '{ printf "%s ", $2 }' "$work/seek")"
