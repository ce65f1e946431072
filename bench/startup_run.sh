#!/usr/bin/env bash
# Start-up of the demo to its main menu, headless, as a timed run of the engine
# binary: the frames run back to back on a fixed 16 ms step, so the time is the
# work of the splash, the loading screen and the first menu frames, not their
# pacing. Reports the wall time, the CPU time and the peak memory.
# With the floor program (bench/startup_floor.cpp: the same window and GL
# context, the pictures the engine decoded up to its first menu frame decoded
# and uploaded, one frame), it is timed too, its runs taking turns with the
# engine's so both see the same load. The list of pictures comes from the
# engine's picture report (PG50_PICTURE_REPORT) in the run that finds the frame
# count; the timed runs go without it. Each engine run's CPU time over the
# floor run beside it gives a ratio; their median and range are reported
# against the goal.
# Usage: startup_run.sh <engine binary> <demo folder> [runs] [floor binary]
set -euo pipefail
unset PG50_TEST_MODE
engine=$1
demo=$2
runs=${3:-5}
floor=${4:-}
export SDL_VIDEODRIVER=offscreen PG50_NOSOUND=1 PG50_FIXED_STEP_MS=16
# No screenshot at exit: a player's run writes none, and reading the last frame
# back and encoding it as a PNG was an eighth of the engine's start-up CPU.
unset PG50_SCREENSHOT
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$demo"

reaches_menu() {
  XDG_DATA_HOME=$(mktemp -d -p "$work") PG50_FRAME_LIMIT=$1 PG50_PICTURE_REPORT=1 "$engine" >"$work/out.txt" 2>&1 || true
  grep -q "Game state main_menu entered" "$work/out.txt"
}
# The first frame count that reaches the menu, and the pictures decoded on the
# way: a first run's frame report names the frame that enters the menu; later
# runs add frames while the menu is not reached.
XDG_DATA_HOME=$(mktemp -d -p "$work") PG50_FRAME_LIMIT=2000 PG50_FRAME_REPORT=1 "$engine" >"$work/out.txt" 2>&1 || true
frames=$(awk '/^Game state main_menu entered/ { menu = 1 } menu && /^Frame / { print $2 + 1; exit }' "$work/out.txt")
frames=${frames:-60}
until reaches_menu "$frames"; do
  frames=$((frames + 1))
  if [ "$frames" -gt 2000 ]; then echo "the demo never reached its main menu" >&2; exit 1; fi
done
sed -n 's/^Picture //p' "$work/out.txt" >"$work/pictures.txt"

echo "frames to the main menu: $frames; pictures decoded: $(wc -l <"$work/pictures.txt"), $(sort -u "$work/pictures.txt" | wc -l) files"
for i in $(seq "$runs"); do
  XDG_DATA_HOME=$(mktemp -d -p "$work") PG50_FRAME_LIMIT=$frames \
    /usr/bin/time -f "%e %U %S %M" -o "$work/time.$i" "$engine" >/dev/null 2>&1
  if [ -n "$floor" ]; then
    /usr/bin/time -f "%e %U %S %M" -o "$work/floor.$i" "$floor" . "$work/pictures.txt" >"$work/floor-out.txt" 2>&1 ||
      { cat "$work/floor-out.txt" >&2; exit 1; }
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
  printf "floor (GL context, the same pictures decoded and uploaded, one frame): median wall %.2f s, CPU %.2f s, peak memory %.1f MB\n" \
    "$fwall" "$fcpu" "$frss"
  for i in $(seq "$runs"); do
    paste "$work/time.$i" "$work/floor.$i" | awk '{ printf "%.4f\n", ($2 + $3) / ($6 + $7) }'
  done | sort -n | awk -v loadavg="$(cut -d' ' -f1-3 /proc/loadavg)" '{ v[NR] = $1 } END {
    m = v[int((NR + 1) / 2)]
    printf "start-up CPU / floor CPU: median %.2f, range %.2f-%.2f of %d alternated runs (goal <= 1.5: %s); load average %s\n",
      m, v[1], v[NR], NR, m <= 1.5 ? "within" : "beyond", loadavg
  }'
fi
