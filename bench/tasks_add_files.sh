#!/usr/bin/env bash
# Adds a folder of 500 tiny media files (ten containers, with and without video) to the task list
# of the offscreen main window, and probes the same files with ffprobe one by one. The two run
# side by side, alternating, so a change in the machine's load hits both alike; the best round
# of each counts. Prints milliseconds per file and the ratio, then the profile menu's timings.
# Usage: bench/tasks_add_files.sh [build-dir] [rounds]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
rounds=${2:-3}
out="$here/bench/out/addfiles"
cmake --build "$build" --target zandoval_addfiles_bench -j2 >/dev/null
driver="$build/bench/zandoval_addfiles_bench"

if [ ! -f "$out/.complete" ]; then
  rm -rf "$out"
  mkdir -p "$out/src"
  v=(-f lavfi -i testsrc=size=160x120:rate=25:duration=1)
  a=(-f lavfi -i sine=frequency=440:sample_rate=22050:duration=1)
  gen() { local name=$1; shift; ffmpeg -nostdin -loglevel error -y "$@" "$out/src/$name"; }
  gen s.avi "${v[@]}" "${a[@]}" -c:v mpeg4 -c:a libmp3lame
  gen s.mp4 "${v[@]}" "${a[@]}" -c:v libx264 -pix_fmt yuv420p -c:a aac
  gen s.mkv "${v[@]}" "${a[@]}" -c:v libx264 -pix_fmt yuv420p -c:a ac3
  gen s.flv "${v[@]}" "${a[@]}" -c:v flv -c:a libmp3lame
  gen s.mpg "${v[@]}" "${a[@]}" -c:v mpeg1video -c:a mp2
  gen s.wmv "${v[@]}" "${a[@]}" -c:v wmv2 -c:a wmav2
  gen s.mp3 "${a[@]}"
  gen s.wav "${a[@]}"
  gen s.flac "${a[@]}"
  gen s.m4a "${a[@]}" -c:a aac
  exts=(avi mp4 mkv flv mpg wmv mp3 wav flac m4a)
  for i in $(seq 0 499); do
    e=${exts[$((i % 10))]}
    cp "$out/src/s.$e" "$out/f_$(printf %03d "$i").$e"
  done
  touch "$out/.complete"
fi
files=("$out"/f_*)
n=${#files[@]}

now() { date +%s.%N; }
best() { awk -v t="$1" -v b="$2" 'BEGIN { print (b == "" || t < b) ? t : b }'; }

ours="" theirs="" probe="" report=""
for _ in $(seq "$rounds"); do
  report=$("$driver" "$out" 20)
  added=$(awk '/^files /{ print $2 }' <<<"$report")
  [ "$added" = "$n" ] || { echo "added $added of $n files" >&2; exit 1; }
  ms=$(awk '/^add_ms /{ print $2 }' <<<"$report")
  ours=$(best "$(awk -v t="$ms" -v n="$n" 'BEGIN { print t / n }')" "$ours")
  pm=$(awk '/^probe_only_ms /{ print $2 }' <<<"$report")
  probe=$(best "$(awk -v t="$pm" -v n="$n" 'BEGIN { print t / n }')" "$probe")

  s=$(now)
  for f in "${files[@]}"; do
    ffprobe -v error -show_format -show_streams "$f" >/dev/null
  done
  e=$(now)
  theirs=$(best "$(awk -v s="$s" -v e="$e" -v n="$n" 'BEGIN { print (e - s) * 1000 / n }')" "$theirs")
done

awk -v o="$ours" -v t="$theirs" -v p="$probe" -v n="$n" 'BEGIN {
  printf "adding %d files      zandoval %7.3f ms/file   ffprobe %7.3f ms/file   ratio %.3f\n", n, o, t, o / t
  printf "                     of which the media probe alone %.3f ms/file\n", p }'
awk '/^menu_items /{ i = $2 } /^load_profiles_ms /{ l = $2 } /^build_menu_ms /{ b = $2 } END {
  printf "profile menu         LoadProfiles %.3f ms   BuildProfileMenu (%d items) %.3f ms (median)\n", l, i, b }' <<<"$report"
