#!/usr/bin/env bash
# The whole demo played by its automatic play in one process, headless, as a
# timed run of the engine binary: a new profile (the name typed while the menu
# comes up), a fixed 40 ms step of game time per frame, up to the ending's
# credits. It runs twice:
# - back to back: each frame's cost, from the engine's frame report
#   (PG50_FRAME_REPORT=1): the whole frame, from its start to the end of the
#   wait for the driver, so the software rasterizer's share counts; the update
#   and drawing alone beside it;
# - paced as the game runs for a player (PG50_PACED=1: a frame lasts at least
#   the loop's 16 ms, as with a display's refresh): each frame's time is from
#   its start to the next one's, what the screen shows; the resident memory
#   comes from this run.
# Reports the frames, the median, 99th-percentile and worst frame times, and
# the resident memory once the first location is played and at the end, with
# the two checks: the 99th percentile of the paced frames within 3 x their
# median, the memory at the end within 1.2 x that after the first location.
# On a virtual machine the host may stop every processor for tens of
# milliseconds now and then; a frame that falls into such a pause lasts as long
# whatever the engine does. With the stall probe (bench/stall_probe.cpp: it
# only sleeps, at real-time priority, and notes when it wakes more than 10 ms
# late) running beside the paced run, each paced frame also counts without the
# time the machine stood still inside it, and the check uses those times; the
# figures as measured are reported beside them.
# Usage: walkthrough_run.sh <engine binary> <demo folder> [frame limit] [stall probe]
set -euo pipefail
engine=$1
demo=$2
limit=${3:-3000}
probe=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
input="24 move 500 400; 25 down 500 400; 26 up 500 400;"
for i in $(seq 0 25); do
  input="$input $((30 + 5 * i)) text $(printf "\\$(printf %o $((97 + i)))");"
done

# play <name> <paced 0|1>: one run; writes <name>-whole.txt, <name>-work.txt and
# <name>-paced.txt (sorted microseconds from the first frame to the one that
# enters the credits), <name>-memory.txt (frames, kB after the first frame of
# the first played location, kB after the last) and, paced with the probe,
# <name>-clear.txt (each paced frame less the machine stalls inside it),
# <name>-probe.txt (the probe's priority) and <name>-stalled.txt (stalls, their
# ms, frames they fell into).
play() {
  local name=$1 paced=$2 witness=
  rm -rf "$work/data"
  : >"$work/$name-stalls.txt"
  if [ "$paced" = 1 ] && [ -n "$probe" ]; then
    "$probe" 600 >"$work/$name-stalls.txt" &
    witness=$!
  fi
  (cd "$demo" && SDL_VIDEODRIVER=offscreen PG50_NOSOUND=1 PG50_TEST_MODE=1 PG50_AUTOPLAY=1 PG50_FRAME_REPORT=1 \
    PG50_FIXED_STEP_MS=40 PG50_PACED="$paced" PG50_FRAME_LIMIT="$limit" XDG_DATA_HOME="$work/data" \
    PG50_INPUT="$input" "$engine" >"$work/$name-out.txt" 2>&1) || true
  if [ -n "$witness" ]; then
    kill "$witness" 2>/dev/null || true
    wait "$witness" 2>/dev/null || true
  fi
  awk -v out="$work/$name" -v witnessed="$work/$name-stalls.txt" '
    FILENAME == witnessed { if ($1 == "probe") print $2 > (out "-probe.txt")
                if ($1 == "stall") { ++stalls; from[stalls] = $2; to[stalls] = $2 + $3; stalled += $3 }
                next }
    /^Frame / { n = $2; us[n] = $3; kb[n] = $5; work[n] = $7; start[n] = $11; last = n
                if (played && !first) first = kb[n]
                if (credits) exit }
    /^Game state play entered/ { played = 1 }
    /^Game state credits entered/ { credits = 1 }
    END {
      if (!credits) { print "the demo did not reach its credits in the frame limit" > "/dev/stderr"; exit 1 }
      hit = 0
      for (i = 0; i <= last; ++i) {
        print us[i] > (out "-whole.txt")
        print work[i] > (out "-work.txt")
        # a frame lasts until the next one starts; the last one its own time
        end = i < last ? start[i + 1] : start[i] + us[i]
        print end - start[i] > (out "-paced.txt")
        # less the time the machine stood still inside it
        still = 0
        for (k = 1; k <= stalls; ++k) {
          a = from[k] > start[i] ? from[k] : start[i]
          b = to[k] < end ? to[k] : end
          if (b > a) still += b - a
        }
        if (still > 0) ++hit
        print end - start[i] - still > (out "-clear.txt")
      }
      printf "%d %d %d\n", last + 1, first, kb[last] > (out "-memory.txt")
      printf "%d %d %d\n", stalls, stalled / 1000, hit > (out "-stalled.txt")
    }' "$work/$name-stalls.txt" "$work/$name-out.txt"
  touch "$work/$name-clear.txt"
  for f in whole work paced clear; do sort -n -o "$work/$name-$f.txt" "$work/$name-$f.txt"; done
}

# "median p99 worst" of a sorted column, in ms
figures() {
  awk '{ v[NR] = $1 } END { printf "%.2f %.2f %.2f\n", v[int((NR + 1) / 2)] / 1000, v[int(NR * 0.99 + 0.999)] / 1000, v[NR] / 1000 }' "$1"
}

play fast 0
play paced 1
read -r frames first end <"$work/paced-memory.txt"
read -r median p99 worst < <(figures "$work/fast-whole.txt")
echo "walkthrough: $frames frames to the credits"
echo "back to back, whole frame: median $median ms, 99th percentile $p99 ms, worst $worst ms"
read -r median p99 worst < <(figures "$work/fast-work.txt")
echo "back to back, update and drawing alone: median $median ms, 99th percentile $p99 ms, worst $worst ms"
read -r median p99 worst < <(figures "$work/paced-paced.txt")
echo "paced, frame time: median $median ms, 99th percentile $p99 ms, worst $worst ms"
checked="paced"
if [ -s "$work/paced-probe.txt" ]; then
  read -r stalls stalled hit <"$work/paced-stalled.txt"
  echo "machine stalls seen by the probe ($(cat "$work/paced-probe.txt") priority): $stalls, $stalled ms in all; paced frames they fell into: $hit"
  read -r median p99 worst < <(figures "$work/paced-clear.txt")
  echo "paced, frame time less machine stalls: median $median ms, 99th percentile $p99 ms, worst $worst ms"
  checked="paced, less machine stalls"
fi
awk -v median="$median" -v p99="$p99" -v first="$first" -v end="$end" -v checked="$checked" 'BEGIN {
  printf "resident memory (paced run): %.1f MB after the first location, %.1f MB at the end\n", first / 1024, end / 1024
  printf "99th percentile / median (%s): %.2f (%s 3)\n", checked, p99 / median, p99 <= 3 * median ? "within" : "beyond"
  printf "memory at the end / after the first location: %.2f (%s 1.2)\n", end / first,
    end <= 1.2 * first ? "within" : "beyond"
}'
