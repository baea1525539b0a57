#!/usr/bin/env bash
# Sources whose headers claim hours their data does not hold, converted by zandoval-cli and by
# the ffmpeg command line side by side (runs alternate between the two sides).
#
# (wav) A 3 s 44.1 kHz stereo WAV whose header then says 1 Hz: 132300 samples that claim 36.75
#       hours. Converted with the "MP3 Audio (*.mp3)" profile (MP3 192 kbit/s 44100 Hz stereo,
#       the same for ffmpeg) for $secs seconds, then interrupted with SIGINT as Ctrl+C does.
#       Prints per side: the peak resident memory, how long the process took to end after the
#       signal, and how far it got by then (seconds of sound in its output folder, from the
#       bytes written at 192 kbit/s). Goals: zandoval's peak under 400 MiB, its end within 3 s of
#       the signal.
# (avi) A 4 s AVI (MPEG-4 160x120, 25 pictures a second, PCM silence) whose header then makes
#       each of its 100 pictures last 385 s: 10.7 hours claimed. Converted to the end with the
#       default profile "MP4 Video (H.264)" and by ffmpeg with its defaults (which keep the
#       gaps in the time stamps). Prints the wall time, peak memory, and what each output holds.
#
# Usage: bench/media_hostile.sh [build-dir] [runs] [seconds before the signal]
# Needs GNU time (/usr/bin/time, Debian package "time").
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
runs=${2:-3}
secs=${3:-20}

. "$here/bench/lib.sh"
cli_bench_setup "$build"

# Writes a 4-byte little-endian number into file $1 at byte $2.
poke32() {
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($3 & 255)) $(($3 >> 8 & 255)) $(($3 >> 16 & 255)) $(($3 >> 24 & 255)))" |
    dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
# Byte offset of the first $2 in file $1.
offset() { grep -obUa -m1 "$2" "$1" | head -1 | cut -d: -f1; }

wav="$out/hostile-1hz.wav"
if [ ! -f "$wav" ]; then
  ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=440:sample_rate=44100:duration=3 -ac 2 \
    -fflags +bitexact "$wav.tmp.wav"
  fmt=$(offset "$wav.tmp.wav" "fmt ")
  poke32 "$wav.tmp.wav" $((fmt + 12)) 1   # samples a second
  poke32 "$wav.tmp.wav" $((fmt + 16)) 4   # bytes a second
  mv "$wav.tmp.wav" "$wav"
fi
avi="$out/hostile-385s-pictures.avi"
if [ ! -f "$avi" ]; then
  ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=160x120:rate=25:duration=4 \
    -f lavfi -i anullsrc=r=44100:cl=stereo -t 4 -c:v mpeg4 -c:a pcm_s16le "$avi.tmp.avi"
  strh=$(offset "$avi.tmp.avi" "strh")
  poke32 "$avi.tmp.avi" $((strh + 28)) 385   # scale
  poke32 "$avi.tmp.avi" $((strh + 32)) 1     # rate: a picture lasts scale / rate seconds
  mv "$avi.tmp.avi" "$avi"
fi

# Runs "$@" (writing into $work/o) for $secs seconds, then sends SIGINT to it; appends
# "peak-KiB seconds-to-end seconds-of-sound-written" to file $1.
interrupted() {
  local log=$1 pid child sent end bytes; shift
  rm -rf "$work/o"; mkdir -p "$work/o"
  /usr/bin/time -f "%M" -o "$work/time" "$@" >/dev/null 2>"$work/stderr" &
  pid=$!
  sleep "$secs"
  bytes=$(find "$work/o" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')
  child=$(pgrep -P "$pid")
  sent=$EPOCHREALTIME
  kill -INT "$child"
  wait "$pid" || true
  end=$EPOCHREALTIME
  awk -v s="$sent" -v e="$end" -v m="$(tail -1 "$work/time")" -v b="$bytes" \
    'BEGIN { printf "%d %.3f %.0f\n", m, e - s, b * 8 / 192000 }' >>"$log"
}

wav_case() {
  : >"$work/fw.log"; : >"$work/zw.log"
  for i in $(seq "$runs"); do
    for side in $([ $((i % 2)) -eq 1 ] && echo "f z" || echo "z f"); do
      if [ "$side" = f ]; then
        interrupted "$work/fw.log" ffmpeg -nostdin -y -i "$wav" -c:a libmp3lame -b:a 192k -ar 44100 -ac 2 "$work/o/f.mp3"
      else
        interrupted "$work/zw.log" "$cli" --settings "$settings" --output "$work/o" --profile "MP3 Audio (*.mp3)" "$wav"
      fi
    done
  done
  awk -v f="$(median "$work/fw.log" 1)" -v z="$(median "$work/zw.log" 1)" \
      -v fe="$(median "$work/fw.log" 2)" -v ze="$(median "$work/zw.log" 2)" \
      -v fg="$(median "$work/fw.log" 3)" -v zg="$(median "$work/zw.log" 3)" \
    'BEGIN { printf "(wav) ffmpeg   %7.1f MiB, ended %6.3fs after SIGINT, %6.0fs of sound written\n", f / 1024, fe, fg
             printf "      zandoval %7.1f MiB, ended %6.3fs after SIGINT, %6.0fs of sound written | peak < 400 MiB %s, end < 3 s %s\n",
               z / 1024, ze, zg, z / 1024 < 400 ? "ok" : "MISSED", ze < 3 ? "ok" : "MISSED" }'
}

facts() {
  printf "%s pictures, %ss" \
    "$(ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames -of csv=p=0 "$1")" \
    "$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$1")"
}

avi_case() {
  : >"$work/fa.log"; : >"$work/za.log"
  for i in $(seq "$runs"); do
    rm -rf "$work/z-avi" "$work/f-avi.mp4"; mkdir -p "$work/z-avi"
    if [ $((i % 2)) -eq 1 ]; then
      measure "$work/fa.log" ffmpeg -nostdin -loglevel error -y -i "$avi" "$work/f-avi.mp4"
      measure "$work/za.log" "$cli" --settings "$settings" --output "$work/z-avi" "$avi"
    else
      measure "$work/za.log" "$cli" --settings "$settings" --output "$work/z-avi" "$avi"
      measure "$work/fa.log" ffmpeg -nostdin -loglevel error -y -i "$avi" "$work/f-avi.mp4"
    fi
  done
  # No ratio goal: the two sides do different work (zandoval scales to the profile's 640x480);
  # what counts is that the gaps are not filled, so both end in seconds.
  awk -v ft="$(median "$work/fa.log" 1)" -v zt="$(median "$work/za.log" 1)" \
      -v fm="$(median "$work/fa.log" 2)" -v zm="$(median "$work/za.log" 2)" \
    'BEGIN { printf "(avi) ffmpeg   %7.3fs %7.1f MiB | zandoval %7.3fs %7.1f MiB\n", ft, fm / 1024, zt, zm / 1024 }'
  echo "     ffmpeg:   $(facts "$work/f-avi.mp4")"
  echo "     zandoval: $(facts "$(ls "$work/z-avi"/*)")"
}

echo "runs per side: $runs; load average before: $(load)"
wav_case
avi_case
echo "load average after: $(load)"
