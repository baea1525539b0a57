#!/usr/bin/env bash
# Joining files, against the ffmpeg command line on the same generated media. Runs alternate
# between the two sides and the medians count (see media_convert.sh for the measuring).
#
#   (j) the join step alone: ten 10 s 1280x720 H.264 + AAC pieces (made once by zandoval-cli)
#       joined by zandoval_join_bench, against `ffmpeg -f concat -safe 0 -i list.txt -c copy`.
#       Targets: time <= 1.00, memory <= 1.10.
#   (m) the whole `zandoval-cli --merge` of three 10 s 1280x720 sources with "HD MP4 Video
#       (H.264 720p)", against converting the three separately with zandoval-cli and joining
#       them with that concat (the times of the four commands added). Target: time <= 1.05.
#
# Usage: bench/merge_join.sh [build-dir] [runs] [case...]   cases: j m (default: both)
# Needs GNU time (/usr/bin/time, Debian package "time").
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
runs=${2:-5}
shift 2 || shift $# || true
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(j m)

. "$here/bench/lib.sh"
cli_bench_setup "$build" zandoval_join_bench
joiner="$build/bench/zandoval_join_bench"
profile="HD MP4 Video (H.264 720p)"

src=$(source_720p)
piece="$out/piece-720p-10s.mp4"
if [ ! -f "$piece" ]; then
  mkdir -p "$work/piece"
  "$cli" --settings "$settings" --output "$work/piece" --profile "$profile" "$src" >/dev/null 2>&1
  mv "$work/piece"/*.mp4 "$piece"
fi

# Adds up the lines of file $1 into one line appended to file $2 (time and processor time
# added, memory the largest).
total() {
  awk '{ t += $1; c += $3; if ($2 > m) m = $2 } END { printf "%.6f %d %.2f\n", t, m, c }' "$1" >>"$2"
  : >"$1"
}

duration() { ffprobe -v error -show_entries format=duration -of csv=p=0 "$1"; }

join_case() {
  local pieces=() i
  : >"$work/list.txt"
  for i in $(seq 10); do
    ln -sf "$piece" "$work/p$i.mp4"
    pieces+=("$work/p$i.mp4")
    echo "file '$work/p$i.mp4'" >>"$work/list.txt"
  done
  : >"$work/fj.log"; : >"$work/zj.log"
  for i in $(seq "$runs"); do
    for side in $([ $((i % 2)) -eq 1 ] && echo "f z" || echo "z f"); do
      rm -rf "$work/oj"; mkdir -p "$work/oj"
      if [ "$side" = f ]; then
        measure "$work/fj.log" ffmpeg -nostdin -loglevel error -y -f concat -safe 0 -i "$work/list.txt" -c copy "$work/oj/f.mp4"
        cp "$work/oj/f.mp4" "$work/fj.mp4"
      else
        measure "$work/zj.log" "$joiner" "$work/oj" .mp4 "${pieces[@]}"
        cp "$work/oj"/*.mp4 "$work/zj.mp4"
      fi
    done
  done
  report "(j)" "$work/fj.log" ffmpeg "$work/zj.log" zandoval 1.00 1.10
  echo "     durations: ffmpeg $(duration "$work/fj.mp4") s, zandoval $(duration "$work/zj.mp4") s"
}

merge_case() {
  local i s
  for s in 1 2 3; do ln -sf "$src" "$work/s$s.mp4"; done
  : >"$work/fm.log"; : >"$work/zm.log"; : >"$work/parts.log"
  for i in $(seq "$runs"); do
    for side in $([ $((i % 2)) -eq 1 ] && echo "f z" || echo "z f"); do
      rm -rf "$work/om"; mkdir -p "$work/om"
      if [ "$side" = f ]; then
        : >"$work/list3.txt"
        for s in 1 2 3; do
          measure "$work/parts.log" "$cli" --settings "$settings" --output "$work/om" --profile "$profile" "$work/s$s.mp4"
          echo "file '$work/om/s${s}_(new).mp4'" >>"$work/list3.txt"
        done
        measure "$work/parts.log" ffmpeg -nostdin -loglevel error -y -f concat -safe 0 -i "$work/list3.txt" -c copy "$work/om/f.mp4"
        total "$work/parts.log" "$work/fm.log"
      else
        measure "$work/zm.log" "$cli" --settings "$settings" --output "$work/om" --profile "$profile" --merge \
          "$work/s1.mp4" "$work/s2.mp4" "$work/s3.mp4"
      fi
    done
  done
  report "(m)" "$work/fm.log" separate "$work/zm.log" merge 1.05 -
}

echo "load average before: $(load); runs per side: $runs"
for c in "${cases[@]}"; do
  case $c in
    j) join_case ;;
    m) merge_case ;;
    *) echo "unknown case $c" >&2; exit 2 ;;
  esac
done
echo "load average after: $(load)"
