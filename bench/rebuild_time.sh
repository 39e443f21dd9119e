#!/usr/bin/env bash
# The developer loop: how long an incremental build takes after touching one file.
#   bash bench/rebuild_time.sh BUILD CORES JOBS FILE...
#   bash bench/rebuild_time.sh build 0-7 8 engine/director/director.h game/screens/Main_Screen.cpp
# BUILD is a configured build folder of this checkout (brought up to date first, not timed).
# For each FILE (relative to the checkout) it touches the file, rebuilds pinned to CORES
# (taskset -c) with JOBS jobs, and prints the wall time, the number of objects compiled and the
# load average when it finished. Other work on the machine changes the figures: compare runs
# made at the same time, with the same cores and jobs.
set -euo pipefail
[ $# -ge 4 ] || { sed -n '2,9p' "$0"; exit 2; }
src=$(cd "$(dirname "$0")/.." && pwd)
build=$1 cores=$2 jobs=$3
shift 3
cmake --build "$build" -j"$jobs" >/dev/null
for f in "$@"; do
  [ -e "$src/$f" ] || { echo "rebuild_time: no file $f" >&2; exit 2; }
  touch "$src/$f"
  log=$(mktemp)
  start=$(date +%s.%N)
  taskset -c "$cores" cmake --build "$build" -j"$jobs" >"$log" 2>&1 || { cat "$log" >&2; rm -f "$log"; exit 1; }
  end=$(date +%s.%N)
  objects=$(grep -c 'Building C' "$log" || true)
  rm -f "$log"
  awk -v f="$f" -v s="$start" -v e="$end" -v n="$objects" -v l="$(cut -d' ' -f1 /proc/loadavg)" \
    'BEGIN { printf "%-45s %8.1f s  %4d objects  load %s\n", f, e - s, n, l }'
done
