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
# Paced, each frame's CPU time on the main thread (its own clock, in update
# and drawing) is checked too: no frame over 3 x the median frame's, except
# the frames that swap locations (one each, while the screen is fully faded:
# the frame that writes "Location ... entered"). The start-up frames, up to the
# one that enters the first location (the main menu), count as one such load.
# The fade-ins and play frames are the rest. The same count back to back is
# printed without a goal: a thread's CPU time for the same work grows with how
# long it slept before (its processor's caches go cold), and back to back most
# frames follow a wait of half a millisecond while a fade-in's follow the
# software rasterizer's redraw of the whole screen (about 11 ms), so there the
# count measures the waits more than the frames' work. Paced, every frame
# waits as a player's does.
# Reports the frames, the median, 99th-percentile and worst frame times, and
# the resident memory once the first location is played and at the end, with
# the memory check (at the end within 1.2 x that after the first location).
# The paced frames' 99th percentile over their median is printed without a
# goal: a loop that does nothing but pace itself misses 3 x here, so it
# measures the machine more than the engine.
# On a virtual machine the host stops processors (all at once or one alone)
# for tens of milliseconds now and then; a frame that falls into such a pause
# lasts as long whatever the engine does. With the stall probe (bench/
# stall_probe.cpp: a thread pinned on each processor that only sleeps, at
# real-time priority, and notes when it wakes more than 10 ms late) beside the
# paced run, each paced frame also counts without the time the processors it
# ran on stood still inside it (the frame report names where the frame started
# and ended its work; the next frame's start names where the sleep ended), and
# the check uses those times; the figures as measured are reported beside them.
# The same is done for a loop that only paces itself (bench/pace_floor.cpp),
# for as many frames, as the machine's floor: what any program pacing its
# frames would show here; then again holding as much memory as the engine after
# its first location and touching 2000 of its pages a frame, since memory a
# sleeping program holds can be slow to touch again on such machines.
# The engine runs as for a player, not in test mode; a page or wallpaper the
# game hands to the desktop goes to `true` instead. It has a sound device, as a
# player has: SDL's disk driver, which takes the mix at a sound card's pace and
# writes it to /dev/null, so the mixing runs on the audio thread. (The no-sound
# output mixes on the game's thread at each update, about half of a median
# frame's CPU time, which a player's game never spends there.) Where SDL has no
# disk driver, the run is silent, and the report says so.
# Usage: walkthrough_run.sh <engine binary> <demo folder> [frame limit] [stall probe] [pace floor]
set -euo pipefail
unset PG50_TEST_MODE PG50_NOSOUND
engine=$1
demo=$2
limit=${3:-3000}
probe=${4:-}
floor=${5:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
input="24 move 500 400; 25 down 500 400; 26 up 500 400;"
for i in $(seq 0 25); do
  input="$input $((30 + 5 * i)) text $(printf "\\$(printf %o $((97 + i)))");"
done

# frames <name>: turns <name>-out.txt (frame reports) and <name>-stalls.txt (the
# probe's lines) into <name>-whole.txt, <name>-work.txt and <name>-paced.txt
# (sorted microseconds from the first frame to the one that enters the credits,
# or every frame of the floor), <name>-cpu.txt (the main thread's CPU
# microseconds of each such frame, sorted, with 1 beside a swap frame or a
# start-up frame, else 0), <name>-clear.txt (each paced frame less the
# stalls of its processors inside it), <name>-memory.txt (frames, kB after the
# first frame of the first played location, kB after the last), <name>-probe.txt
# (the probe's priority) and <name>-stalled.txt (stalls, their ms, frames they
# fell into).
frames() {
  local name=$1 whole=1
  [[ "$name" == floor* ]] && whole=0
  sort -k3,3n "$work/$name-stalls.txt" >"$work/$name-stalls-sorted.txt"
  awk -v out="$work/$name" -v witnessed="$work/$name-stalls-sorted.txt" -v whole="$whole" '
    FILENAME == witnessed { if ($1 == "probe") print $2 " priority, " $3 " processors" > (out "-probe.txt")
                if ($1 == "stall") { ++stalls; on[stalls] = $2; from[stalls] = $3; to[stalls] = $3 + $4
                                     stalled += $4; if ($4 > longest) longest = $4 }
                next }
    /^Frame / { n = $2; us[n] = $3; kb[n] = $5; work[n] = $7; start[n] = $11; last = n
                began[n] = $14; ended[n] = $15; cpu[n] = $17
                # the frame that wrote the line swaps; so does every one before the first
                swap[n] = entering || !entered; if (entering) entered = 1; entering = 0
                if ((played || !whole) && !first) first = kb[n]
                if (credits) exit }
    /^Game state play entered/ { played = 1 }
    /^Location .* entered$/ { entering = 1 }
    /^Game state credits entered/ { credits = 1 }
    END {
      if (whole && !credits) { print "the demo did not reach its credits in the frame limit" > "/dev/stderr"; exit 1 }
      hit = 0; k0 = 1
      for (i = 0; i <= last; ++i) {
        print us[i] > (out "-whole.txt")
        print work[i] > (out "-work.txt")
        if (whole) print cpu[i], swap[i] > (out "-cpu.txt")
        # a frame lasts until the next one starts; the last one its own time
        end = i < last ? start[i + 1] : start[i] + us[i]
        print end - start[i] > (out "-paced.txt")
        # less the time its processors stood still inside it: where it started,
        # where its work ended and where its sleep ended (the next start)
        mine = " " began[i] " " ended[i] " " (i < last ? began[i + 1] : ended[i]) " "
        while (k0 <= stalls && from[k0] + longest < start[i]) ++k0
        m = 0
        for (k = k0; k <= stalls && from[k] < end; ++k) {
          if (index(mine, " " on[k] " ") == 0 || to[k] <= start[i]) continue
          ++m; a[m] = from[k] > start[i] ? from[k] : start[i]; b[m] = to[k] < end ? to[k] : end
        }
        still = 0; reach = 0   # the union of the overlapping stalls, taken in start order
        for (j = 1; j <= m; ++j) {
          if (b[j] <= reach) continue
          still += b[j] - (a[j] > reach ? a[j] : reach); reach = b[j]
        }
        if (still > 0) ++hit
        print end - start[i] - still > (out "-clear.txt")
      }
      printf "%d %d %d\n", last + 1, first, kb[last] > (out "-memory.txt")
      printf "%d %d %d\n", stalls, stalled / 1000, hit > (out "-stalled.txt")
    }' "$work/$name-stalls-sorted.txt" "$work/$name-out.txt"
  touch "$work/$name-clear.txt" "$work/$name-cpu.txt"
  for f in whole work paced clear cpu; do sort -n -o "$work/$name-$f.txt" "$work/$name-$f.txt"; done
}

# witness <name> <command...>: runs the command with the probe beside it (when
# there is one), the probe's lines in <name>-stalls.txt
witness() {
  local name=$1 probing=
  shift
  : >"$work/$name-stalls.txt"
  if [ -n "$probe" ]; then
    "$probe" 900 >"$work/$name-stalls.txt" &
    probing=$!
  fi
  "$@" || true
  if [ -n "$probing" ]; then
    kill "$probing" 2>/dev/null || true
    wait "$probing" 2>/dev/null || true
  fi
}

# play <name> <paced 0|1>: one run of the engine, then its frames
play() {
  local name=$1 paced=$2
  rm -rf "$work/data"
  run() {
    (cd "$demo" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null PG50_AUTOPLAY=1 PG50_FRAME_REPORT=1 \
      PG50_URL_OPENER=true PG50_WALLPAPER_SETTER=true PG50_FIXED_STEP_MS=40 PG50_PACED="$paced" PG50_FRAME_LIMIT="$limit" XDG_DATA_HOME="$work/data" \
      PG50_INPUT="$input" "$engine" >"$work/$name-out.txt" 2>&1)
  }
  if [ "$paced" = 1 ]; then witness "$name" run; else : >"$work/$name-stalls.txt"; run || true; fi
  frames "$name"
}

# "median p99 worst" of a sorted column, in ms
figures() {
  awk '{ v[NR] = $1 } END { printf "%.2f %.2f %.2f\n", v[int((NR + 1) / 2)] / 1000, v[int(NR * 0.99 + 0.999)] / 1000, v[NR] / 1000 }' "$1"
}

# "<p99 / median>" of a sorted column
ratio() {
  figures "$1" | awk '{ printf "%.2f\n", $2 / $1 }'
}

play fast 0
play paced 1
read -r frames first end <"$work/paced-memory.txt"
read -r median p99 worst < <(figures "$work/fast-whole.txt")
if grep -q "no sound device found" "$work/fast-out.txt"; then
  echo "walkthrough: $frames frames to the credits (silent: SDL opened no disk sound driver)"
else
  echo "walkthrough: $frames frames to the credits (with a sound device that throws the sound away)"
fi
echo "back to back, whole frame: median $median ms, 99th percentile $p99 ms, worst $worst ms"
read -r median p99 worst < <(figures "$work/fast-work.txt")
echo "back to back, update and drawing alone: median $median ms, 99th percentile $p99 ms, worst $worst ms"
# the main thread's CPU time: "median worst-outside-the-swaps over"
cpu_figures() {
  awk '{ v[NR] = $1; swap[NR] = $2 }
    END { m = v[int((NR + 1) / 2)]
          for (i = 1; i <= NR; ++i) if (!swap[i]) { worst = v[i]; if (v[i] > 3 * m) ++over }
          printf "%.2f %.2f %d\n", m / 1000, worst / 1000, over }' "$1"
}
read -r median worst over < <(cpu_figures "$work/fast-cpu.txt")
echo "back to back, main thread CPU in update and drawing: median $median ms, worst outside the swaps $worst ms"
echo "back to back, frames over 3 x the median CPU outside the swaps: $over (no goal: the frames' waits differ)"
read -r median worst over < <(cpu_figures "$work/paced-cpu.txt")
echo "paced, main thread CPU in update and drawing: median $median ms, worst outside the swaps $worst ms"
echo "paced, frames over 3 x the median CPU outside the swaps: $over (goal 0)"
read -r median p99 worst < <(figures "$work/paced-paced.txt")
echo "paced, frame time: median $median ms, 99th percentile $p99 ms, worst $worst ms"
checked=paced
if [ -s "$work/paced-probe.txt" ]; then
  read -r stalls stalled hit <"$work/paced-stalled.txt"
  echo "processor stalls seen by the probe ($(cat "$work/paced-probe.txt")): $stalls, $stalled ms in all; paced frames they took time from: $hit"
  read -r median p99 worst < <(figures "$work/paced-clear.txt")
  echo "paced, frame time less its processors' stalls: median $median ms, 99th percentile $p99 ms, worst $worst ms"
  checked=clear
fi
# floor_figures <name> <what it is> <pace_floor's arguments...>: a run of the floor
# loop with the probe beside it, and its figures
floor_figures() {
  local name=$1 what=$2
  shift 2
  floor_run() { "$floor" "$@" >"$work/$name-out.txt"; }
  witness "$name" floor_run "$@"
  frames "$name"
  read -r median p99 worst < <(figures "$work/$name-paced.txt")
  echo "$what: median $median ms, 99th percentile $p99 ms, worst $worst ms"
  if [ -s "$work/$name-probe.txt" ]; then
    read -r median p99 worst < <(figures "$work/$name-clear.txt")
    echo "  less its processors' stalls: median $median ms, 99th percentile $p99 ms, worst $worst ms"
  fi
  read -r r < <(ratio "$work/$name-paced.txt")
  echo "  99th percentile / median: as measured $r"
  if [ -s "$work/$name-probe.txt" ]; then
    read -r r < <(ratio "$work/$name-clear.txt")
    echo "  99th percentile / median: less its processors' stalls $r"
  fi
}
if [ -n "$floor" ]; then
  floor_figures floor "floor, a loop that only paces itself ($frames frames of 1 ms of arithmetic)" "$frames"
  touched=2000
  floor_figures floor-memory "floor with memory ($frames frames, also $touched random pages of $((first / 1024)) MB held)" \
    "$frames" "$first" "$touched"
fi
read -r r < <(ratio "$work/paced-paced.txt")
echo "99th percentile / median (paced, as measured; no goal): $r"
if [ "$checked" = clear ]; then
  read -r r < <(ratio "$work/paced-clear.txt")
  echo "99th percentile / median (paced, less its processors' stalls; no goal): $r"
fi
awk -v first="$first" -v end="$end" 'BEGIN {
  printf "resident memory (paced run): %.1f MB after the first location, %.1f MB at the end\n", first / 1024, end / 1024
  printf "memory at the end / after the first location: %.2f (%s 1.2)\n", end / first,
    end <= 1.2 * first ? "within" : "beyond"
}'
