#!/usr/bin/env bash
# A short job, where start-up is most of the work: one 4 s FLAC (a 440 Hz tone, 44100 Hz stereo)
# converted to MP3 by zandoval-cli with the profile "MP3 Audio (*.mp3)", against the ffmpeg
# command line with the encoder, bit rate, sample rate and channels of that profile's job (read
# from `zandoval-cli --dry-run`, so that both sides do the same work).
#
# Runs alternate between the two sides, and which side goes first alternates too (the machine is
# shared: a change of its load hits both alike); the medians count. Prints the median wall time,
# processor time (user + system, all threads) and peak memory of each side with their ratios
# (zandoval / ffmpeg), the load average before and after, and what both outputs hold.
# Target: wall time <= 1.05. A load average above 1 on this 2-core machine makes the figures
# unsteady: repeat when it is low.
#
# Usage: bench/short_job.sh [build-dir] [runs]     (default: build, 21 runs per side)
# Needs GNU time (/usr/bin/time, Debian package "time").
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
runs=${2:-21}
profile="MP3 Audio (*.mp3)"

. "$here/bench/lib.sh"
cli_bench_setup "$build"

src="$out/sine-440hz-4s-44100-stereo.flac"
if [ ! -f "$src" ]; then
  ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=440:duration=4 -ac 2 -ar 44100 "$src.tmp.flac"
  mv "$src.tmp.flac" "$src"
fi

# The profile's job as zandoval-cli would run it; the ffmpeg side takes its audio settings.
mkdir -p "$work/z"
job=$("$cli" --settings "$settings" --output "$work/z" --profile "$profile" --dry-run "$src")
field() { sed -n "s/^output\.$1=//p" <<<"$job"; }
codec=$(field AudioCodec); bitrate=$(field AudioBitrate); rate=$(field AudioSampleRate)
channels=$(field AudioChannels)
[ -n "$codec" ] && [ -n "$bitrate" ] && [ -n "$rate" ] && [ -n "$channels" ] ||
  { echo "the dry run printed no complete audio job:" >&2; echo "$job" >&2; exit 1; }
ffmpeg_args=(-vn -c:a "$codec" -b:a "$bitrate" -ar "$rate" -ac "$channels" -sn)

# Runs "$@" and appends "wall-seconds processor-seconds" to the file $1. Both are read in the
# shell that starts the command, to the microsecond and the millisecond (GNU time's own figures
# are in hundredths, and a process of its own would add its start-up to both sides).
measure_short() {
  local log=$1; shift
  (
    start=$EPOCHREALTIME
    "$@" >/dev/null 2>"$work/stderr" || { echo "failed: $*" >&2; cat "$work/stderr" >&2; exit 1; }
    end=$EPOCHREALTIME
    times >"$work/times"
    # The second line of `times`: user and system time of the children, as 0m0.123s.
    tail -1 "$work/times" | awk -v s="$start" -v e="$end" '{
      n = split($1 " " $2, t, " "); cpu = 0
      for (i = 1; i <= n; ++i) { split(t[i], ms, "m"); sub("s", "", ms[2]); cpu += ms[1] * 60 + ms[2] }
      printf "%.6f %.3f\n", e - s, cpu }' >>"$log"
  )
}

zandoval() {
  rm -f "$work/z"/*
  "${1:-measure_short}" "$work/z.log" "$cli" --settings "$settings" --output "$work/z" --profile "$profile" "$src"
}
ffmpeg_side() {
  rm -f "$work/f.mp3"
  "${1:-measure_short}" "$work/f.log" ffmpeg -nostdin -loglevel error -y -i "$src" "${ffmpeg_args[@]}" "$work/f.mp3"
}

facts() {
  local f=$1
  printf "audio[%s] %.3fs %d KiB" \
    "$(ffprobe -v error -select_streams a:0 -show_entries stream=codec_name,sample_rate,channels,bit_rate \
         -of csv=p=0 "$f" | head -1)" \
    "$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$f")" $(( $(stat -c %s "$f") / 1024 ))
}

echo "source: $src"
echo "ffmpeg side: ${ffmpeg_args[*]}"
# One run of each under GNU time first, not counted: the peak memory, and the libraries and the
# source in the page cache for both sides.
zandoval measure; ffmpeg_side measure
peak() { awk '{ printf "%.1f MiB", $2 / 1024 }' "$work/$1.log"; }
echo "peak memory: ffmpeg $(peak f), zandoval $(peak z)"
echo "runs per side: $runs; load average before: $(load)"
: >"$work/z.log"; : >"$work/f.log"
for i in $(seq "$runs"); do
  if [ $((i % 2)) -eq 1 ]; then ffmpeg_side; zandoval; else zandoval; ffmpeg_side; fi
done
tf=$(median "$work/f.log" 1); tz=$(median "$work/z.log" 1)
cf=$(median "$work/f.log" 2); cz=$(median "$work/z.log" 2)
awk -v tf="$tf" -v tz="$tz" -v cf="$cf" -v cz="$cz" 'BEGIN {
  r = tz / tf
  printf "(s)  ffmpeg %7.3fs %6.3fs cpu | zandoval %7.3fs %6.3fs cpu | wall %.3f (<= 1.05 %s)  cpu %.3f\n",
    tf, cf, tz, cz, r, r <= 1.05 ? "ok" : "MISSED", cz / cf }'
echo "     ffmpeg:   $(facts "$work/f.mp3")"
echo "     zandoval: $(facts "$(ls "$work/z"/*)")"
echo "load average after: $(load)"
