#!/usr/bin/env bash
# tessival-render at catalogue scale: the peak memory and speed of one long render, and a batch
# rendered with one job and with two. Prints figures; decides nothing.
#   tools/render-bench.sh TOOL PRESET [WORK_DIR]
# TESSIVAL_BENCH_MINUTES sets the long file's length (default 120), TESSIVAL_BENCH_RATE its rate
# (default 96000). The files are made in WORK_DIR (default: a temporary folder) and removed.
set -euo pipefail

tool="$1" preset="$2"
work="${3:-$(mktemp -d)}"
minutes="${TESSIVAL_BENCH_MINUTES:-120}" rate="${TESSIVAL_BENCH_RATE:-96000}"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

# Runs a command and leaves its peak memory (kB), wall and CPU seconds in $rss $wall $cpu.
measure() {
    /usr/bin/time -f "%M %e %U %S" -o "$work/time.txt" "$@" > "$work/said.txt" 2>&1 \
        || { cat "$work/said.txt" >&2; return 1; }
    read -r rss wall user sys < "$work/time.txt"
    cpu=$(echo "$user + $sys" | bc -l)
}

"$tool" --make-demo "$work/demo.wav"
sox "$work/demo.wav" -r "$rate" "$work/ten.wav"
sox "$work/ten.wav" -b 16 "$work/long.wav" repeat $(( minutes * 6 - 1 ))
seconds=$(( minutes * 60 ))

for oversampling in 1x 2x; do
    measure "$tool" --preset "$preset" --set "oversampling=$oversampling" --bits 24 "$work/long.wav" "$work/long-out.wav"
    printf 'one render at %s, %d min of %d Hz stereo: peak memory %.0f MB, %.1f s wall, %.1f s CPU, %.0fx real time per core\n' \
        "$oversampling" "$minutes" "$rate" "$(echo "$rss / 1024" | bc -l)" "$wall" "$cpu" "$(echo "$seconds / $cpu" | bc -l)"
done
rm -f "$work/long.wav" "$work/long-out.wav"

# A batch: sixteen files of two minutes, rendered three times with each job count in turn (a
# shared machine's speed wanders); the medians.
sox "$work/ten.wav" "$work/two.wav" repeat 11
mkdir -p "$work/batch"
for i in $(seq -w 1 16); do cp "$work/two.wav" "$work/batch/take$i.wav"; done
for round in 1 2 3; do
    for jobs in 1 2; do
        measure "$tool" --preset "$preset" --jobs "$jobs" "$work"/batch/take*.wav -o "$work/out$jobs"
        echo "$wall" >> "$work/walls$jobs"
    done
done
median() { sort -n "$1" | sed -n 2p; }
wall1=$(median "$work/walls1") wall2=$(median "$work/walls2")
printf 'batch of 16 x 2 min (median of 3): --jobs 1 %.1f s, --jobs 2 %.1f s wall; two jobs take %.2f of the time one takes\n' \
    "$wall1" "$wall2" "$(echo "$wall2 / $wall1" | bc -l)"
