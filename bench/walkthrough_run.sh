#!/usr/bin/env bash
# The whole demo played by its automatic play in one process, headless, as a
# timed run of the engine binary: a new profile (the name typed while the menu
# comes up), frames back to back on a fixed 40 ms step, up to the ending's
# credits. Each frame's time and the resident memory come from the engine's
# frame report (PG50_FRAME_REPORT=1): the whole frame, from its start to the
# end of the wait for the driver, so the software rasterizer's share counts as
# a player would see it; the update and drawing alone are reported beside it.
# Reports the frames, the median, 99th-percentile and worst frame time, and the
# resident memory once the first location is played and at the end, with the
# two checks: the 99th percentile within 3 x the median, the memory at the end
# within 1.2 x that after the first location.
# Usage: walkthrough_run.sh <engine binary> <demo folder> [frame limit]
set -euo pipefail
engine=$1
demo=$2
limit=${3:-12000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
input="24 move 500 400; 25 down 500 400; 26 up 500 400;"
for i in $(seq 0 25); do
  input="$input $((30 + 5 * i)) text $(printf "\\$(printf %o $((97 + i)))");"
done
cd "$demo"
SDL_VIDEODRIVER=offscreen PG50_NOSOUND=1 PG50_TEST_MODE=1 PG50_AUTOPLAY=1 PG50_FRAME_REPORT=1 \
  PG50_FIXED_STEP_MS=40 PG50_FRAME_LIMIT="$limit" PG50_SCREENSHOT="$work/last.png" XDG_DATA_HOME="$work/data" \
  PG50_INPUT="$input" "$engine" >"$work/out.txt" 2>&1 || true

# The frames from the first to the one that enters the credits; the memory
# after the first frame of the first played location and after the last.
awk -v out="$work" '
  /^Frame / { n = $2; us[n] = $3; kb[n] = $5; work[n] = $7; last = n
              if (played && !first) first = kb[n]
              if (credits) exit }
  /^Game state play entered/ { played = 1 }
  /^Game state credits entered/ { credits = 1 }
  END {
    if (!credits) { print "the demo did not reach its credits in the frame limit" > "/dev/stderr"; exit 1 }
    for (i = 0; i <= last; ++i) {
      print us[i] > (out "/times.txt")
      print work[i] > (out "/work.txt")
    }
    printf "%d %d %d\n", last + 1, first, kb[last] > (out "/memory.txt")
  }' "$work/out.txt"
sort -n "$work/times.txt" >"$work/sorted.txt"
sort -n "$work/work.txt" >"$work/sorted-work.txt"
read -r frames first end <"$work/memory.txt"
# median, 99th percentile and worst of a sorted column, in microseconds
figures() {
  awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)], v[int(NR * 0.99 + 0.999)], v[NR] }' "$1"
}
read -r median p99 worst < <(figures "$work/sorted.txt")
read -r wmedian wp99 wworst < <(figures "$work/sorted-work.txt")
awk -v frames="$frames" -v first="$first" -v end="$end" -v median="$median" -v p99="$p99" -v worst="$worst" \
    -v wmedian="$wmedian" -v wp99="$wp99" -v wworst="$wworst" 'BEGIN {
    printf "walkthrough: %d frames to the credits; frame time median %.2f ms, 99th percentile %.2f ms, worst %.2f ms\n",
      frames, median / 1000, p99 / 1000, worst / 1000
    printf "update and drawing alone: median %.2f ms, 99th percentile %.2f ms, worst %.2f ms\n",
      wmedian / 1000, wp99 / 1000, wworst / 1000
    printf "resident memory: %.1f MB after the first location, %.1f MB at the end\n", first / 1024, end / 1024
    printf "99th percentile / median: %.2f (%s 3)\n", p99 / median, p99 <= 3 * median ? "within" : "beyond"
    printf "memory at the end / after the first location: %.2f (%s 1.2)\n", end / first,
      end <= 1.2 * first ? "within" : "beyond"
  }'
