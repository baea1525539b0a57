#!/usr/bin/env bash
# Times zandoval-cli against the ffmpeg command line doing the same conversion of the same
# generated source (1280x720 H.264 + AAC, 10 s), with the same encoders, encoder settings,
# threads (both leave them to the libraries: all cores), frame size with bars, frame rate,
# sample rate and channels. Runs alternate between the two sides (the machine is shared, so a
# change of its load hits both alike) and the medians count.
#
# Prints per case: median wall time of each side and their ratio (zandoval / ffmpeg), median
# peak resident memory of each process and their ratio, the median processor time (user +
# system, all threads; steadier than wall time on a busy machine) and its ratio, and what both
# outputs hold (codecs, frame, frames, rates, duration, size), so that a difference in the work
# done shows.
# The effects case compares case (a) with brightness, contrast and saturation on against
# case (a) without them, both through zandoval-cli.
#
# Usage: bench/media_convert.sh [build-dir] [runs] [case...]
#   cases: a b c d fx (default: all)
# Needs GNU time (/usr/bin/time, Debian package "time").
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
runs=${2:-5}
shift 2 || shift $# || true
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(a b c d fx)

. "$here/bench/lib.sh"
cli_bench_setup "$build"

src=$(source_720p)

# What an output holds, on one line.
facts() {
  local f=$1 v a
  v=$(ffprobe -v error -select_streams v:0 -count_frames -show_entries \
        stream=codec_name,codec_tag_string,width,height,r_frame_rate,nb_read_frames -of csv=p=0 "$f" | head -1)
  a=$(ffprobe -v error -select_streams a:0 -show_entries stream=codec_name,sample_rate,channels,bit_rate \
        -of csv=p=0 "$f" | head -1)
  printf "video[%s] audio[%s] %.3fs %d KiB" "${v:--}" "${a:--}" \
    "$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$f")" $(( $(stat -c %s "$f") / 1024 ))
}

# One zandoval-cli conversion into $work/z-$1; prints the output's name.
zandoval() {
  local tag=$1; shift
  rm -rf "$work/z-$tag"; mkdir -p "$work/z-$tag"
  measure "$work/$tag.log" "$cli" --settings "$settings" --output "$work/z-$tag" "$@" "$src"
}

ffmpeg_side() {
  local tag=$1 ext=$2; shift 2
  rm -f "$work/f-$tag.$ext"
  measure "$work/$tag.log" ffmpeg -nostdin -loglevel error -y -i "$src" "$@" "$work/f-$tag.$ext"
}

# case name, profile, output extension, ffmpeg's output options...
compare() {
  local name=$1 profile=$2 ext=$3; shift 3
  : >"$work/f$name.log"; : >"$work/z$name.log"
  for i in $(seq "$runs"); do
    # Alternate which side goes first as well.
    if [ $((i % 2)) -eq 1 ]; then
      ffmpeg_side "f$name" "$ext" "$@"; zandoval "z$name" --profile "$profile"
    else
      zandoval "z$name" --profile "$profile"; ffmpeg_side "f$name" "$ext" "$@"
    fi
  done
  report "($name)" "$work/f$name.log" ffmpeg "$work/z$name.log" zandoval 1.00 1.10
  echo "     ffmpeg:   $(facts "$work/f-f$name.$ext")"
  echo "     zandoval: $(facts "$(ls "$work/z-z$name"/*)")"
}

effects() {
  local fx=(--effect Brightness=30 --effect Contrast=40 --effect Saturation=60)
  : >"$work/zplain.log"; : >"$work/zfx.log"
  for i in $(seq "$runs"); do
    if [ $((i % 2)) -eq 1 ]; then
      zandoval zplain --profile "YouTube MP4 Video (360p)"; zandoval zfx --profile "YouTube MP4 Video (360p)" "${fx[@]}"
    else
      zandoval zfx --profile "YouTube MP4 Video (360p)" "${fx[@]}"; zandoval zplain --profile "YouTube MP4 Video (360p)"
    fi
  done
  report "(fx)" "$work/zplain.log" plain "$work/zfx.log" effects 1.25 -
  echo "     plain:    $(facts "$(ls "$work/z-zplain"/*)")"
  echo "     effects:  $(facts "$(ls "$work/z-zfx"/*)")"
}

# The frame rate is changed by the fps filter on both sides (the command line's own -r alone
# keeps a frame or two more at the end of some conversions).
echo "source: $(facts "$src")"
echo "runs per side: $runs; load average before: $(load)"
for c in "${cases[@]}"; do
  case $c in
    # (a) MP4, H.264 640x360 1000 kbit/s (x264's medium preset), AAC 128 kbit/s 44100 Hz stereo, 29.97 fps.
    a) compare a "YouTube MP4 Video (360p)" mp4 \
         -vf scale=640:360,fps=29.97 -c:v libx264 -preset medium -b:v 1000k -r 29.97 -aspect 640:360 \
         -c:a aac -b:a 128k -ar 44100 -ac 2 -sn ;;
    # (b) AVI, MPEG-4 tagged DIVX 1500 kbit/s, the 16:9 picture 640x360 with bars of 60 rows to
    #     640x480, MP3 128 kbit/s 44100 Hz stereo, 29.97 fps.
    b) compare b "DivX Video (*.avi)" avi \
         -vf scale=640:360,pad=640:480:0:60:black,fps=29.97 -c:v mpeg4 -vtag DIVX -b:v 1500k -r 29.97 -aspect 4:3 \
         -c:a libmp3lame -b:a 128k -ar 44100 -ac 2 -sn ;;
    # (c) MPEG program stream, MPEG-2 6000 kbit/s, 720x408 with bars of 84 rows to 720x576, 25 fps,
    #     MP2 224 kbit/s 48000 Hz stereo.
    c) compare c "MPEG-2 Video (*.mpg)" mpg \
         -vf scale=720:408,pad=720:576:0:84:black,fps=25 -c:v mpeg2video -b:v 6000k -r 25 -aspect 1.25 \
         -c:a mp2 -b:a 224k -ar 48000 -ac 2 -sn ;;
    # (d) MP3 audio only, 192 kbit/s 44100 Hz stereo.
    d) compare d "MP3 Audio (*.mp3)" mp3 -vn -c:a libmp3lame -b:a 192k -ar 44100 -ac 2 -sn ;;
    fx) effects ;;
    *) echo "unknown case $c" >&2; exit 2 ;;
  esac
done
echo "load average after: $(load)"
