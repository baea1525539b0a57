#!/usr/bin/env bash
# Times the conversion component against the ffmpeg command line doing the same conversion,
# side by side on the same generated clip. Prints seconds (best of N runs) and the ratio.
# Usage: bench/media_convert.sh [build-dir] [runs]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
runs=${2:-3}
out="$here/bench/out"
mkdir -p "$out"
cmake --build "$build" --target zandoval_convert_bench -j2 >/dev/null
driver="$build/bench/zandoval_convert_bench"

clip="$out/bench-640x480-30-10s.mp4"
if [ ! -f "$clip" ]; then
  ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=640x480:rate=30:duration=10 \
    -f lavfi -i sine=frequency=440:sample_rate=44100:duration=10 -c:v libx264 -pix_fmt yuv420p \
    -c:a aac -ac 2 "$clip"
fi

elapsed() {  # wall-clock seconds of "$@"
  local s e
  s=$(date +%s.%N); "$@" >/dev/null 2>&1; e=$(date +%s.%N)
  awk -v s="$s" -v e="$e" 'BEGIN { printf "%.3f", e - s }'
}

compare() {  # name, extension, ffmpeg args..., --, component fields...
  local name=$1 ext=$2; shift 2
  local ff=() ours=()
  while [ "$1" != "--" ]; do ff+=("$1"); shift; done; shift
  ours=("$@")
  local a="$out/$name-ffmpeg.$ext" b="$out/$name-zandoval.$ext" tf="" tz="" t
  # The two alternate, so a change in the machine's load hits both alike; the best run counts.
  for _ in $(seq "$runs"); do
    rm -f "$a" "$b"
    t=$(elapsed ffmpeg -nostdin -loglevel error -y -i "$clip" "${ff[@]}" "$a")
    if [ -z "$tf" ] || awk -v t="$t" -v b="$tf" 'BEGIN { exit !(t < b) }'; then tf=$t; fi
    t=$(elapsed "$driver" "$clip" "$b" "${ours[@]}")
    if [ -z "$tz" ] || awk -v t="$t" -v b="$tz" 'BEGIN { exit !(t < b) }'; then tz=$t; fi
  done
  [ -s "$b" ] || { echo "$name: the component wrote nothing" >&2; exit 1; }
  awk -v n="$name" -v f="$tf" -v z="$tz" \
    'BEGIN { printf "%-22s ffmpeg %6.2fs  zandoval %6.2fs  ratio %.2f\n", n, f, z, z / f }'
}

compare x264-medium mp4 -c:v libx264 -preset medium -c:a aac -- VideoCodec=libx264 VideoPreset=libx264-default AudioCodec=libfaac
compare mpeg4-scale-avi avi -c:v mpeg4 -b:v 1200k -s 320x240 -c:a libmp3lame -- VideoCodec=mpeg4 VideoBitrate=1200000 FrameSize=320x240 AudioCodec=libmp3lame
compare flv-22050 flv -ar 22050 -- AudioSampleRate=22050
compare mpeg2-dvd mpg -c:v mpeg2video -b:v 4000k -c:a mp2 -- VideoCodec=mpeg2video VideoBitrate=4000000 AudioCodec=mp2
