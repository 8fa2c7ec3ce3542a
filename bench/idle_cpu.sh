#!/usr/bin/env bash
# Idle cost: quillo_opengl with an empty window (the shipped window, event,
# graphics, keyboard and mouse tasks, nothing to draw) under an Xvfb of its
# own; after a second to settle, the program's CPU time over 20 s is printed
# as a share of one core. Usage: bench/idle_cpu.sh [program] [seconds] [what]
# (default build/bin/quillo_opengl, as ./run.sh builds it, and 20 s); a
# quillo_full runs the same tasks through its Direct3D backend. With what
# "menu" the program runs its shipped start-up script in the main menu's
# scene instead (the menu started as after a level: no welcome, no logo).
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/bin/quillo_opengl}
seconds=${2:-20}
what=${3:-idle}
[ -x "$program" ] || { echo "idle_cpu: no program $program (build it first, e.g. ./run.sh once)" >&2; exit 1; }
. tools/xvfb.sh
start_xvfb
export SDL_AUDIODRIVER=dummy
home=$(mktemp -d /tmp/quillo_idle_XXXXXX)
library=opengl
case "$program" in *quillo_full) library=d3d ;; esac
if [ "$what" = menu ]; then
  shipped=autoexec.txt
  [ "$library" = d3d ] && shipped=autoexec_d3d.txt
  sed -e 's/"Quillotopia"/"Quillotopia idle"/' -e 's/^starttask( quillo, Game, 30, Menu, 1 )$/starttask( quillo, Game, 30, Menu )/' \
    "$shipped" > "$home/idle.txt"
else
  cat > "$home/idle.txt" <<SCRIPT
setfocuslose( 1 )
taskload( $library )
starttask( window, Window, 1000, 1024, 768, 0, 0, 1, "Quillotopia idle" )
starttask( event, Event, 5 )
starttask( keyboard, Keyboard, 10 )
starttask( mouse, Mouse, 10 )
starttask( gfx, Gfx, 50 )
SCRIPT
fi
HOME="$home" XDG_DATA_HOME="$home" "$program" "$home/idle.txt" </dev/null >/dev/null 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; stop_xvfb; rm -rf "$home"' EXIT
timeout 30 xdotool search --sync --onlyvisible --name '^Quillotopia idle$' >/dev/null
# The menu's fade from black and the music's fade in are over after 4 s.
[ "$what" = menu ] && sleep 4
sleep 1

ticks=$(getconf CLK_TCK)
cpu() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
before=$(cpu); start=$(date +%s.%N)
sleep "$seconds"
after=$(cpu); end=$(date +%s.%N)
kill -0 "$pid" 2>/dev/null || { echo "idle_cpu: the program ended early" >&2; exit 1; }
awk -v c=$((after - before)) -v t="$ticks" -v s="$start" -v e="$end" \
  -v w="$what" 'BEGIN { printf "%s: %.1f%% of one core over %.1f s (%.2f s CPU)\n", w == "menu" ? "menu scene" : "idle window", 100 * c / t / (e - s), e - s, c / t }'
