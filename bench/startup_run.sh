#!/usr/bin/env bash
# Start-up of the demo to its main menu, headless, as a timed run of the engine
# binary: the frames run back to back on a fixed 16 ms step, so the time is the
# work of the splash, the loading screen and the first menu frames, not their
# pacing. Reports the wall time, the CPU time and the peak memory.
# With the floor program (bench/startup_floor.cpp: the same window and GL
# context, the demo's pictures decoded and uploaded, one frame), it is timed
# too, its runs taking turns with the engine's so both see the same load, and
# the ratio of the CPU times is reported.
# Usage: startup_run.sh <engine binary> <demo folder> [runs] [floor binary]
set -euo pipefail
unset PG50_TEST_MODE
engine=$1
demo=$2
runs=${3:-5}
floor=${4:-}
export SDL_VIDEODRIVER=offscreen PG50_NOSOUND=1 PG50_FIXED_STEP_MS=16
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PG50_SCREENSHOT="$work/last.png"
cd "$demo"

reaches_menu() {
  local out
  out=$(XDG_DATA_HOME=$(mktemp -d -p "$work") PG50_FRAME_LIMIT=$1 "$engine" 2>&1 || true)
  [[ $out == *"Game state main_menu entered"* ]]
}
# The first frame count that reaches the menu.
frames=60
until reaches_menu "$frames"; do
  frames=$((frames + 2))
  if [ "$frames" -gt 2000 ]; then echo "the demo never reached its main menu" >&2; exit 1; fi
done

echo "frames to the main menu: $frames"
for i in $(seq "$runs"); do
  XDG_DATA_HOME=$(mktemp -d -p "$work") PG50_FRAME_LIMIT=$frames \
    /usr/bin/time -f "%e %U %S %M" -o "$work/time.$i" "$engine" >/dev/null 2>&1
  if [ -n "$floor" ]; then
    /usr/bin/time -f "%e %U %S %M" -o "$work/floor.$i" "$floor" . >/dev/null 2>&1
  fi
done
# Median wall and CPU times and the highest peak memory of the runs' records.
median() {
  local wall cpu rss
  wall=$(cat "$@" | awk '{ print $1 }' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  cpu=$(cat "$@" | awk '{ print $2 + $3 }' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  rss=$(cat "$@" | awk '$4 > m { m = $4 } END { printf "%.1f", m / 1024 }')
  echo "$wall $cpu $rss"
}
read -r wall cpu rss < <(median "$work"/time.*)
printf "start-up to the main menu: median wall %.2f s, CPU %.2f s, peak memory %.1f MB (%d runs)\n" \
  "$wall" "$cpu" "$rss" "$runs"
if [ -n "$floor" ]; then
  read -r fwall fcpu frss < <(median "$work"/floor.*)
  printf "floor (GL context, pictures decoded and uploaded, one frame): median wall %.2f s, CPU %.2f s, peak memory %.1f MB\n" \
    "$fwall" "$fcpu" "$frss"
  awk -v a="$cpu" -v b="$fcpu" 'BEGIN { printf "start-up CPU / floor CPU: %.2f\n", a / b }'
fi
