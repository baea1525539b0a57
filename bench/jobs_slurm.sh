#!/usr/bin/env bash
# A Slurm job array that converts a library: array task K converts chunk K of the files
# listed in LIST (one path a line; the chunks are as even as whole files allow, in list order)
# with one zandoval-cli converting one file per allotted core. Tasks beyond the last chunk end
# at once. The files and OUTPUT must be on storage every node sees under the same path.
#
# Usage: ls /srv/music/*.flac >list.txt
#        mapfile -t f <list.txt; zandoval-cli --dry-run --profile PROFILE --output OUTPUT "${f[@]}"  # names, count
#        sbatch --array=0-9 --cpus-per-task=8 bench/jobs_slurm.sh list.txt PROFILE OUTPUT
# ZANDOVAL_CLI names another zandoval-cli, ZANDOVAL_SETTINGS a settings folder (--settings).
# bench/jobs_batch.sh s runs the array's tasks one after another on this machine.
#SBATCH --job-name=zandoval
#SBATCH --array=0-9
#SBATCH --cpus-per-task=8
set -euo pipefail
list=$1 profile=$2 output=$3
mapfile -t files <"$list"
tasks=${SLURM_ARRAY_TASK_COUNT:-1}
index=$((${SLURM_ARRAY_TASK_ID:-0} - ${SLURM_ARRAY_TASK_MIN:-0}))
chunk=$(((${#files[@]} + tasks - 1) / tasks))
part=("${files[@]:index*chunk:chunk}")
[ ${#part[@]} -gt 0 ] || exit 0
exec "${ZANDOVAL_CLI:-zandoval-cli}" ${ZANDOVAL_SETTINGS:+--settings "$ZANDOVAL_SETTINGS"} \
  --jobs "${SLURM_CPUS_PER_TASK:-0}" --profile "$profile" --output "$output" "${part[@]}"
