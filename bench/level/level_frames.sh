#!/usr/bin/env bash
# A seeded day-12 level (20 pieces), autoplayed headless on one pinned core, with --frame-stats:
# prints the game's per-frame summary (median, p99, worst frame and stage, frames over budget,
# allocations) and leaves the CSV beside it.
#   bench/level/level_frames.sh [BUILD_DIR] [SEED] [FRAMES] [DAY]
set -euo pipefail
build=${1:-build/release}
seed=${2:-1}
frames=${3:-4500}
day=${4:-12}
cpu=${BENCH_CPU:-$(($(nproc) - 1))}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$build/bench/write_progress" "$dir/player.dat" "$day" 0
csv=${FRAME_STATS_CSV:-$build/bench/level_frames_seed$seed.csv}
pin=()
command -v taskset >/dev/null && pin=(taskset -c "$cpu")
"${pin[@]}" "$build/app/shaverun" --headless --autoplay --seed "$seed" --frames "$frames" \
  --data-dir "$dir" --frame-stats "$csv" 2>/dev/null
echo "day $day, seed $seed: $(grep -c '"level-finished"' "$dir/analytics.jsonl" || true) level(s) finished; CSV in $csv"
