#!/usr/bin/env bash
# Batches converted several files at once by `zandoval-cli --jobs N`, on generated media. Runs
# alternate between the sides (the machine is shared, so a change of its load hits all alike)
# and the medians count (see media_convert.sh for the measuring).
#
#   (a) twelve 20 s FLAC files (44100 Hz stereo) -> "MP3 Audio (*.mp3)": --jobs 2 against
#       --jobs 1. Target: time <= 0.60.
#   (b) eleven small mixed clips (sizes from 176x144 to 1920x1080; H.264, MPEG-4, MPEG-1/2,
#       VP8, WMV, FLV, MJPEG; three without sound; 2 to 6 s) -> "MP4 Video (H.264)":
#       --jobs 2 against --jobs 1 (target: time <= 0.95), and --jobs 2 against GNU parallel -j2
#       over the ffmpeg command line doing the same jobs (target: time <= 1.00). The command
#       line's options are read from `zandoval-cli --dry-run` of the same batch (frame size and
#       bars, frame rate, aspect, encoders and their preset, bit rates, sample rate, channels),
#       so both sides do the same work; what the outputs hold is printed for both.
#   Peak memory (maximum resident size, GNU time) is printed for every side; for --jobs the
#   target is linear growth (--jobs 2 <= 2.00x --jobs 1). For GNU parallel it is that of its
#   largest single process, so no memory ratio is given on that line.
#   On a shared machine the kernel gives each session an equal share of the processors
#   (/proc/sys/kernel/sched_autogroup_enabled): while another session builds, --jobs 2 gets
#   about one core, as --jobs 1 does, and its gain disappears (the cpu ratio stays near 1.00,
#   the work is the same). Measured so, a ratio says nothing about --jobs; either wait for a
#   quiet machine or give the benchmark's own session more weight for its few minutes (root):
#        setsid bash -c 'echo -10 >/proc/self/autogroup; bench/jobs_batch.sh build 5 a b'
#   (s) no timing: the two ways below of spreading a library over several machines, run on
#       this machine end to end, checking that every file is converted exactly once.
#
# Spreading a library over several machines (the files and the output folder on storage every
# machine sees under the same path; zandoval-cli installed on each):
#   1. List the jobs first, in one process, to check the count and the output names. Outputs
#      never overwrite one another, across machines too (each is created exclusively), but
#      which of two sources of the same name in different folders gets the numbered name
#      "_(new_1)" is then a race; the dry run's names hold for one process, so give such
#      folders output folders of their own:
#        zandoval-cli --dry-run --profile "MP3 Audio (*.mp3)" --output /srv/out /srv/music/*.flac | grep -c '^\[job '
#   2. GNU parallel over ssh: chunks of 50 files, one zandoval-cli per machine at a time, each
#      converting one file per core (-S : is this machine):
#        ls /srv/music/*.flac | parallel -S host1,host2 -j1 -n50 -q zandoval-cli --jobs 0 --profile "MP3 Audio (*.mp3)" --output /srv/out
#   3. A Slurm job array: bench/jobs_slurm.sh converts chunk $SLURM_ARRAY_TASK_ID of a list
#      of files with one zandoval-cli per array task:
#        ls /srv/music/*.flac >list.txt; sbatch --array=0-9 --cpus-per-task=8 bench/jobs_slurm.sh list.txt "MP3 Audio (*.mp3)" /srv/out
#
# Usage: bench/jobs_batch.sh [build-dir] [runs] [case...]   cases: a b s (default: all)
# Needs GNU time (/usr/bin/time, Debian package "time"); the parallel lines and (s) need GNU
# parallel (Debian package "parallel") and are skipped without it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
runs=${2:-5}
shift 2 || shift $# || true
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(a b s)

. "$here/bench/lib.sh"
cli_bench_setup "$build"
have_parallel=0
parallel --version 2>/dev/null | grep -q "GNU parallel" && have_parallel=1

mp3="MP3 Audio (*.mp3)"
mp4="MP4 Video (H.264)"

# Twelve 20 s FLAC files of different tones, made once; prints their names.
flac_batch() {
  local i f
  mkdir -p "$out/flac-20s"
  for i in $(seq -w 1 12); do
    f="$out/flac-20s/tone-$i.flac"
    if [ ! -f "$f" ]; then
      ffmpeg -nostdin -loglevel error -y -f lavfi -i "sine=frequency=$((200 + 40 * 10#$i)):sample_rate=44100:duration=20" \
        -f lavfi -i "anoisesrc=color=pink:amplitude=0.05:sample_rate=44100:duration=20" \
        -filter_complex "[0][1]amerge=inputs=2" -ac 2 -c:a flac "$f.tmp.flac"
      mv "$f.tmp.flac" "$f"
    fi
    echo "$f"
  done
}

# Eleven small clips of different sizes, codecs and lengths, some without sound, made once;
# prints their names.
mixed_batch() {
  local dir="$out/mixed-11" sources name size secs vopts aopts ext f
  mkdir -p "$dir"
  # name|size|seconds|video options|audio options ("-" for none)|extension
  while IFS='|' read -r name size secs vopts aopts ext; do
    f="$dir/$name.$ext"
    if [ ! -f "$f" ]; then
      sources=(-f lavfi -i "testsrc2=size=$size:rate=25:duration=$secs")
      # shellcheck disable=SC2206
      local v=($vopts) a=()
      if [ "$aopts" = - ]; then a=(-an); else
        sources+=(-f lavfi -i "sine=frequency=523:sample_rate=48000:duration=$secs")
        # shellcheck disable=SC2206
        a=($aopts)
      fi
      ffmpeg -nostdin -loglevel error -y "${sources[@]}" "${v[@]}" "${a[@]}" "$f.tmp.$ext"
      mv "$f.tmp.$ext" "$f"
    fi
    echo "$f"
  done <<'EOF'
c01-h264-aac-640x360|640x360|5|-c:v libx264 -pix_fmt yuv420p -b:v 800k|-c:a aac -b:a 128k -ac 2|mp4
c02-h264-720p|1280x720|3|-c:v libx264 -pix_fmt yuv420p -b:v 2500k|-c:a aac -b:a 128k -ac 2|mp4
c03-h264-1080p-silent|1920x1080|2|-c:v libx264 -pix_fmt yuv420p -b:v 4000k|-|mp4
c04-mpeg4-mp3-320x240|320x240|4|-c:v mpeg4 -vtag DIVX -b:v 600k|-c:a libmp3lame -b:a 128k -ac 2|avi
c05-mpeg2-mp2-pal|720x576|4|-c:v mpeg2video -b:v 4000k|-c:a mp2 -b:a 192k -ac 2|mpg
c06-mpeg1-cif|352x288|4|-c:v mpeg1video -b:v 1150k|-c:a mp2 -b:a 224k -ac 2|mpg
c07-mjpeg-silent-vga|640x480|3|-c:v mjpeg -q:v 5 -pix_fmt yuvj420p|-|avi
c08-vp8-vorbis-480p|854x480|4|-c:v libvpx -b:v 1000k -deadline realtime -cpu-used 8|-c:a libvorbis -ac 2|webm
c09-wmv2-wma|480x270|5|-c:v wmv2 -b:v 700k|-c:a wmav2 -b:a 96k -ac 2|wmv
c10-flv-mp3-mono|320x180|6|-c:v flv -b:v 400k|-c:a libmp3lame -b:a 64k -ac 1 -ar 22050|flv
c11-mpeg4-silent-qcif|176x144|3|-c:v mpeg4 -b:v 200k|-|mkv
EOF
}

# One ffmpeg command line per job of `zandoval-cli --dry-run` output on stdin, as shell words
# ready for GNU parallel; the outputs go into folder $1 under the names the program chose.
ffmpeg_jobs() {
  awk -v dir="$1" '
    function q(s) { gsub(/\047/, "\047\\\047\047", s); return "\047" s "\047" }
    function codec(c) { return c == "libfaac" ? "aac" : c == "libxvid" ? "mpeg4" : c }
    function flush(   n, vf, cmd, w, h) {
      if (!("input.FileName" in f)) return
      n = f["output.FileName"]; sub(/.*\//, "", n)
      cmd = "ffmpeg -nostdin -loglevel error -y -i " q(f["input.FileName"])
      if ("output.DisableVideo" in f) cmd = cmd " -vn"
      else {
        split(f["output.FrameSize"], s, "x"); w = s[1]; h = s[2]
        vf = "scale=" w ":" h
        if ("output.PadTop" in f)
          vf = vf ",pad=" w + f["output.PadLeft"] + f["output.PadRight"] ":" h + f["output.PadTop"] + f["output.PadBottom"] \
               ":" f["output.PadLeft"] ":" f["output.PadTop"] ":0x" f["output.PadColor"]
        vf = vf ",fps=" f["output.FrameRate"]
        cmd = cmd " -vf " q(vf) " -c:v " codec(f["output.VideoCodec"])
        if (f["output.VideoPreset"] == "libx264-default") cmd = cmd " -preset medium"
        cmd = cmd " -b:v " f["output.VideoBitrate"] " -r " f["output.FrameRate"]
        if ("output.FrameAspectRatio" in f) cmd = cmd " -aspect " f["output.FrameAspectRatio"]
      }
      cmd = cmd " -c:a " codec(f["output.AudioCodec"]) " -b:a " f["output.AudioBitrate"] \
            " -ar " f["output.AudioSampleRate"] " -ac " f["output.AudioChannels"] " -sn " q(dir "/" n)
      print cmd
      delete f
    }
    /^\[job / { flush(); next }
    /^(input|output)\./ { i = index($0, "="); f[substr($0, 1, i - 1)] = substr($0, i + 1) }
    END { flush() }'
}

# What an output holds, on one line (codecs, frame, frames, duration).
facts() {
  local f=$1 v a
  v=$(ffprobe -v error -select_streams v:0 -count_frames -show_entries \
        stream=codec_name,width,height,r_frame_rate,nb_read_frames -of csv=p=0 "$f" | head -1)
  a=$(ffprobe -v error -select_streams a:0 -show_entries stream=codec_name,sample_rate,channels \
        -of csv=p=0 "$f" | head -1)
  printf "video[%s] audio[%s] %.3fs" "${v:--}" "${a:--}" "$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$f")"
}

# Side $2 of case $1 over the files in "${files[@]}", into $work/o-$1-$2 (emptied first).
side() {
  local c=$1 s=$2 dir="$work/o-$1-$2"
  rm -rf "$dir"; mkdir -p "$dir"
  case $s in
    j1|j2) measure "$work/$c-$s.log" "$cli" --settings "$settings" --output "$dir" --profile "$profile" \
             --jobs "${s#j}" "${files[@]}" ;;
    p2) measure "$work/$c-$s.log" parallel -j2 --halt now,fail=1 :::: "$work/$c-ffmpeg.txt" ;;
  esac
}

# case name, sides...: runs every side $runs times, rotating which goes first.
rounds() {
  local c=$1 i k n; shift
  local sides=("$@")
  n=${#sides[@]}
  for s in "${sides[@]}"; do : >"$work/$c-$s.log"; done
  for i in $(seq "$runs"); do
    for k in $(seq 0 $((n - 1))); do side "$c" "${sides[$(((i + k) % n))]}"; done
  done
}

# Folder $1 against folder $2 (labels $3, $4): the same names, and what each output holds;
# prints what the outputs of $1 hold when $5 is "show".
compare_outputs() {
  local a b fa fb alike=0 n=0
  for a in "$1"/*; do
    n=$((n + 1))
    b="$2/$(basename "$a")"
    fa=$(facts "$a")
    [ "${5:-}" = show ] && echo "     $(basename "$a"): $fa"
    if [ ! -f "$b" ]; then echo "     missing in $4: $(basename "$a")"; continue; fi
    fb=$(facts "$b")
    if [ "$fa" = "$fb" ]; then alike=$((alike + 1))
    else echo "     DIFFER $(basename "$a"): $3 $fa | $4 $fb"; fi
  done
  echo "     $3 and $4: $alike of $n outputs alike (names, codecs, frame, frames, duration)$([ "$(ls "$2" | wc -l)" -eq $n ] || echo "; $4 made $(ls "$2" | wc -l) files")"
}

case_a() {
  mapfile -t files < <(flac_batch)
  profile=$mp3
  echo "(a) ${#files[@]} x 20 s FLAC -> $mp3; load before: $(load)"
  rounds a j1 j2
  report "(a)" "$work/a-j1.log" jobs1 "$work/a-j2.log" jobs2 0.60 2.00
  echo "     load after: $(load)"
  compare_outputs "$work/o-a-j2" "$work/o-a-j1" jobs2 jobs1
}

case_b() {
  mapfile -t files < <(mixed_batch)
  profile=$mp4
  mkdir -p "$work/o-b-p2"
  "$cli" --settings "$settings" --output "$work/o-b-p2" --profile "$profile" --dry-run "${files[@]}" \
    | ffmpeg_jobs "$work/o-b-p2" >"$work/b-ffmpeg.txt"
  [ "$(wc -l <"$work/b-ffmpeg.txt")" -eq "${#files[@]}" ] || {
    echo "the dry run gave $(wc -l <"$work/b-ffmpeg.txt") jobs for ${#files[@]} files" >&2; exit 1; }
  echo "(b) ${#files[@]} mixed clips -> $mp4; load before: $(load)"
  if [ $have_parallel = 1 ]; then rounds b j1 j2 p2; else rounds b j1 j2; fi
  report "(b)" "$work/b-j1.log" jobs1 "$work/b-j2.log" jobs2 0.95 2.00
  if [ $have_parallel = 1 ]; then
    report "(b)" "$work/b-p2.log" par-j2 "$work/b-j2.log" jobs2 1.00 - | sed 's/  memory [0-9.]*//'
  else
    echo "(b)  jobs2 against parallel -j2: skipped, GNU parallel is missing (apt-get install parallel)"
  fi
  echo "     load after: $(load)"
  compare_outputs "$work/o-b-j2" "$work/o-b-j1" jobs2 jobs1 show
  if [ $have_parallel = 1 ]; then compare_outputs "$work/o-b-j2" "$work/o-b-p2" jobs2 ffmpeg; fi
}

# Each output folder holds exactly the converted files of the sources, each once.
check_spread() {
  local what=$1 dir=$2 n
  n=$(find "$dir" -type f -name '*_(new).mp3' | wc -l)
  local missing=0 f
  for f in "${files[@]}"; do
    [ -f "$dir/$(basename "${f%.flac}")_(new).mp3" ] || missing=$((missing + 1))
  done
  if [ "$n" -eq "${#files[@]}" ] && [ $missing -eq 0 ] && [ "$(find "$dir" -type f | wc -l)" -eq "$n" ]; then
    echo "(s)  $what: ok, ${#files[@]} files converted once each"
  else
    echo "(s)  $what: FAILED, $n outputs, $missing sources without one" >&2; find "$dir" -type f >&2; exit 1
  fi
}

case_s() {
  local i
  mkdir -p "$work/spread"
  files=()
  for i in $(seq -w 1 7); do
    files+=("$work/spread/song $i (live).flac")
    ffmpeg -nostdin -loglevel error -y -f lavfi -i "sine=frequency=$((300 + 10#$i * 50)):sample_rate=44100:duration=1" \
      -ac 2 "${files[-1]}"
  done
  # The dry run lists one job per file with the name each output will get.
  mkdir -p "$work/s-out"
  local listed
  listed=$("$cli" --settings "$settings" --output "$work/s-out" --profile "$mp3" --dry-run "${files[@]}" | grep -c '^\[job ' || true)
  [ "$listed" -eq ${#files[@]} ] || { echo "(s)  dry run: FAILED, $listed jobs for ${#files[@]} files" >&2; exit 1; }
  echo "(s)  dry run: ok, $listed jobs listed"

  if [ $have_parallel = 1 ]; then
    mkdir -p "$work/s-parallel"
    # The one-liner of the header, with chunks of 3 and this machine for host1,host2.
    printf '%s\n' "${files[@]}" | parallel -S : -j1 -n3 -q "$cli" --settings "$settings" --jobs 0 \
      --profile "$mp3" --output "$work/s-parallel" >/dev/null 2>"$work/s-parallel.err" \
      || { cat "$work/s-parallel.err" >&2; exit 1; }
    check_spread "GNU parallel -S : in chunks of 3" "$work/s-parallel"

    # The same over two "hosts" reached through a stand-in for ssh that hands the words to a
    # login shell as ssh does, so that the quoting of the profile's name and of the file names
    # for the remote shell is checked too (without -q the name's parentheses break there).
    cat >"$work/ssh" <<'EOF'
#!/bin/sh
while [ $# -gt 0 ]; do case $1 in -*) shift ;; *) break ;; esac; done
shift
[ "$1" = -- ] && shift
exec sh -c "$*"
EOF
    chmod +x "$work/ssh"
    mkdir -p "$work/s-ssh"
    printf '%s\n' "${files[@]}" | parallel --ssh "$work/ssh" -S host1,host2 -j1 -n3 -q "$cli" --settings "$settings" \
      --jobs 0 --profile "$mp3" --output "$work/s-ssh" >/dev/null 2>"$work/s-ssh.err" \
      || { cat "$work/s-ssh.err" >&2; exit 1; }
    check_spread "GNU parallel over ssh to host1,host2 in chunks of 3" "$work/s-ssh"
  else
    echo "(s)  GNU parallel: skipped, GNU parallel is missing (apt-get install parallel)"
  fi

  # The Slurm array, its tasks run one after another here; more tasks than chunks of files.
  printf '%s\n' "${files[@]}" >"$work/s-list.txt"
  mkdir -p "$work/s-slurm"
  local tasks
  for tasks in 1 3 7 10; do
    rm -rf "$work/s-slurm"; mkdir -p "$work/s-slurm"
    for i in $(seq 0 $((tasks - 1))); do
      SLURM_ARRAY_TASK_ID=$i SLURM_ARRAY_TASK_MIN=0 SLURM_ARRAY_TASK_COUNT=$tasks SLURM_CPUS_PER_TASK=2 \
        ZANDOVAL_CLI="$cli" ZANDOVAL_SETTINGS="$settings" \
        bash "$here/bench/jobs_slurm.sh" "$work/s-list.txt" "$mp3" "$work/s-slurm" >/dev/null 2>"$work/s-slurm.err" \
        || { cat "$work/s-slurm.err" >&2; exit 1; }
    done
    check_spread "Slurm array of $tasks tasks" "$work/s-slurm"
  done
}

for c in "${cases[@]}"; do
  case $c in
    a) case_a ;;
    b) case_b ;;
    s) case_s ;;
    *) echo "unknown case $c" >&2; exit 2 ;;
  esac
done
