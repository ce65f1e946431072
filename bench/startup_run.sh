#!/usr/bin/env bash
# Start-up of the demo to its main menu, headless, as a timed run of the engine
# binary: the frames run back to back on a fixed 16 ms step, so the time is the
# work of the splash, the loading screen and the first menu frames, not their
# pacing. Reports the wall time, the CPU time and the peak memory.
# Usage: startup_run.sh <engine binary> <demo folder> [runs]
set -euo pipefail
engine=$1
demo=$2
runs=${3:-5}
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
done
cat "$work"/time.* | sort -n | awk -v runs="$runs" '
  { wall[NR] = $1; cpu[NR] = $2 + $3; if ($4 > rss) rss = $4 }
  END { m = int((NR + 1) / 2);
        printf "start-up to the main menu: median wall %.2f s, CPU %.2f s, peak memory %.1f MB (%d runs)\n",
               wall[m], cpu[m], rss / 1024, runs }'
