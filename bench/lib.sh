# Shared by the benchmark scripts (sourced, not run). Expects $here (the source folder); the
# helpers below also use $work (a scratch folder) and $out (the folder that keeps generated media
# between runs), which cli_bench_setup makes.

load() { cut -d' ' -f1-3 /proc/loadavg; }

# For the scripts that time zandoval-cli: checks for GNU time, builds zandoval-cli, sets $cli and
# makes $out (generated media kept between runs), $settings (an empty settings folder: built-in
# profiles only) and $work (scratch); the last two are removed when the script ends.
# Arguments: the build folder, then further targets to build with zandoval-cli.
cli_bench_setup() {
  [ -x /usr/bin/time ] || { echo "GNU time is missing (apt-get install time)" >&2; exit 1; }
  cmake --build "$1" --target zandoval-cli "${@:2}" -j2 >/dev/null
  cli="$1/Zandoval/zandoval-cli"
  out="$here/bench/out"
  mkdir -p "$out"
  settings=$(mktemp -d)
  work=$(mktemp -d)
  trap 'rm -rf "$settings" "$work"' EXIT
}

# A 10 s H.264 + AAC source of the test pattern and a tone, made once into $out; prints its
# name. Arguments: frame size (WxH), sample rate, video bit rate.
test_source() {
  local size=$1 rate=$2 bitrate=$3
  local src="$out/source-$size-h264-aac-10s.mp4"
  if [ ! -f "$src" ]; then
    ffmpeg -nostdin -loglevel error -y \
      -f lavfi -i testsrc2=size=$size:rate=30000/1001:duration=10 \
      -f lavfi -i sine=frequency=440:sample_rate=$rate:duration=10 -ac 2 \
      -c:v libx264 -preset medium -b:v "$bitrate" -pix_fmt yuv420p -c:a aac -b:a 128k "$src.tmp.mp4"
    mv "$src.tmp.mp4" "$src"
  fi
  echo "$src"
}

source_720p() { test_source 1280x720 44100 4000k; }

# Runs "$@" under GNU time; appends "wall-seconds peak-KiB processor-seconds" to the file $1.
# GNU time tells the peak memory and processor time; the wall time is taken around it to the
# microsecond (its own is in hundredths of a second).
measure() {
  local log=$1 start end; shift
  start=$EPOCHREALTIME
  /usr/bin/time -f "%M %U %S" -o "$work/time" "$@" >/dev/null 2>"$work/stderr" || {
    echo "failed: $*" >&2; cat "$work/stderr" >&2; exit 1; }
  end=$EPOCHREALTIME
  tail -1 "$work/time" | awk -v s="$start" -v e="$end" '{ printf "%.6f %d %.2f\n", e - s, $1, $2 + $3 }' >>"$log"
}

median() {  # column $2 of file $1
  sort -g -k"$2","$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END {
    if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# name, log A (reference), label A, log B, label B, target time ratio, target memory ratio (- for none)
report() {
  local ta tb ma mb ca cb
  ta=$(median "$2" 1); tb=$(median "$4" 1); ma=$(median "$2" 2); mb=$(median "$4" 2)
  ca=$(median "$2" 3); cb=$(median "$4" 3)
  awk -v n="$1" -v la="$3" -v lb="$5" -v ta="$ta" -v tb="$tb" -v ma="$ma" -v mb="$mb" -v ca="$ca" -v cb="$cb" \
      -v tt="$6" -v tm="$7" \
    'BEGIN { rt = tb / ta; rm = mb / ma
      printf "%-4s %-8s %7.3fs %7.1f MiB %6.2fs cpu | %-8s %7.3fs %7.1f MiB %6.2fs cpu | time %.3f (<= %.2f %s)  memory %.3f",
        n, la, ta, ma / 1024, ca, lb, tb, mb / 1024, cb, rt, tt, rt <= tt ? "ok" : "MISSED", rm
      if (tm != "-") printf " (<= %.2f %s)", tm, rm <= tm ? "ok" : "MISSED"
      printf "  cpu %.3f\n", cb / ca }'
}
