#!/usr/bin/env bash
# Idle cost: quillo_opengl with an empty window (the shipped window, event,
# graphics, keyboard and mouse tasks, nothing to draw) under an Xvfb of its
# own; after a second to settle, the program's CPU time over 20 s is printed
# as a share of one core. Usage: bench/idle_cpu.sh [program] [seconds] [what]
# (default build/bin/quillo_opengl, as ./run.sh builds it, and 20 s); a
# quillo_full runs the same tasks through its Direct3D backend. With what
# "menu" the program runs its shipped start-up script in the main menu's
# scene instead (the menu started as after a level: no welcome, no logo, no
# log-in box, while the camera drifts);
# "level" plays a level of ours (LEVEL, default line_and_crate) and measures
# it at rest, after SETTLE_SECONDS (default 6); "paused" measures the level
# at rest too, then again with the pause menu open (Escape); "busy" plays that level with 100 more crates
# (bench/busy_level.py) and measures from the start, while they fall and
# settle; "drag" plays that level and, once it is at rest, holds the left
# button down and drags a stroke to and fro across the sky with xdotool
# (60 moves a second) for the measured span, then lets it go. "busy" is
# measured from 0.5 s after the window showed for the span (BUSY_SECONDS,
# default 4.5). Each figure also comes as a machine-readable line
# "cpu WHAT PERCENT".
# The peer game (/usr/games/numptyphysics) is measured in the same states:
# "menu" its title screen, "level" a level of its own format at rest
# (bench/busy_level.py --peer, three boxes on the floor), "paused" that
# level paused with space, "busy" 100 falling boxes, "drag" its own first
# screen.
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
case "$program" in *quillo_full) library=d3d ;; *numptyphysics) library=peer ;; esac
shipped=autoexec.txt
[ "$library" = d3d ] && shipped=autoexec_d3d.txt
level=$(realpath "${LEVEL:-data/levels/line_and_crate.xml}")
peer_level=
case "$what" in
  # A player who plays offline, as menu_bench: the log-in box the first
  # start opens would hold the menu's drift still.
  menu) game='starttask( quillo, Game, 30, Menu )'
    mkdir -p "$home/Quillotopia/data/dev"
    echo '<GameOptions><playOffline>1</playOffline></GameOptions>' > "$home/Quillotopia/data/dev/gameoptions.xml" ;;
  level|paused|drag) game="starttask( quillo, Game, 30, Game, \"$level\" )" ;;
  busy)
    python3 bench/busy_level.py "$level" "$home/busy_level.xml"
    game="starttask( quillo, Game, 30, Game, \"$home/busy_level.xml\" )" ;;
  idle) game= ;;
  *) echo "idle_cpu: no such state $what (idle, menu, level, paused, busy, drag)" >&2; exit 1 ;;
esac
if [ "$library" = peer ]; then
  case "$what" in
    level|paused) python3 bench/busy_level.py --peer "$home/peer_level.nph" 0; peer_level=$home/peer_level.nph ;;
    busy) python3 bench/busy_level.py --peer "$home/peer_level.nph" 100; peer_level=$home/peer_level.nph ;;
  esac
elif [ -n "$game" ]; then
  sed -e 's/"Quillotopia"/"Quillotopia idle"/' -e "s|^starttask( quillo, Game, 30, Menu, 1 )\$|$game|" \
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
# The window's id; a search can trip over a window that goes meanwhile.
find_window() {
  local id= i=0
  while [ -z "$id" ] && [ $i -lt 60 ]; do
    id=$(xdotool search --onlyvisible "$@" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] || sleep 0.5
    i=$((i + 1))
  done
  [ -n "$id" ] || { echo "idle_cpu: no window showed" >&2; exit 1; }
  echo "$id"
}
if [ "$library" = peer ]; then
  # The peer game of this genre as a reference: its title screen, or the
  # level of its own format.
  # shellcheck disable=SC2086
  HOME="$home" XDG_DATA_HOME="$home" "$program" $peer_level </dev/null >/dev/null 2>&1 &
  pid=$!
  trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; stop_xvfb; rm -rf "$home"' EXIT
  window=$(find_window --pid "$pid")
else
  HOME="$home" XDG_DATA_HOME="$home" "$program" "$home/idle.txt" </dev/null >/dev/null 2>&1 &
  pid=$!
  trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; stop_xvfb; rm -rf "$home"' EXIT
  window=$(find_window --name '^Quillotopia idle$')
fi
settle=${SETTLE_SECONDS:-6}
case "$what" in
  # The menu's fade from black and the music's fade in are over after 4 s.
  menu) sleep 4 ;;
  level|paused|drag) sleep "$settle" ;;
esac
if [ "$what" = busy ]; then
  sleep 0.5
  seconds=${BUSY_SECONDS:-4.5}
else
  sleep 1
fi

ticks=$(getconf CLK_TCK)
cpu() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
measure() {
  local before after start end
  before=$(cpu); start=$(date +%s.%N)
  sleep "$seconds"
  after=$(cpu); end=$(date +%s.%N)
  kill -0 "$pid" 2>/dev/null || { echo "idle_cpu: the program ended early" >&2; exit 1; }
  report $((after - before)) "$start" "$end" "$1"
}
report() {
  awk -v c="$1" -v t="$ticks" -v s="$2" -v e="$3" -v w="$4" 'BEGIN {
    name["menu"] = "menu scene"; name["idle"] = "idle window"; name["level"] = "level at rest"
    name["paused"] = "paused level"; name["busy"] = "busy level"; name["drag"] = "drawing a stroke"
    share = 100 * c / t / (e - s)
    printf "%s: %.1f%% of one core over %.1f s (%.2f s CPU)\ncpu %s %.2f\n", name[w], share, e - s, c / t, w, share }'
}
# The drag: a zigzag over the sky between x 250 and 770, down and up by
# 120 pixels, 4 pixels a move, as long as the measured span.
drag_actions() {
  local moves=$(awk -v s="$seconds" 'BEGIN { printf "%d", s * 60 }') i x y
  printf 'mousemove --sync --window %s 250 150 mousedown 1' "$window"
  for ((i = 1; i <= moves; ++i)); do
    x=$((250 + (i * 4) % 1040)); [ "$x" -gt 770 ] && x=$((1290 - x))
    y=$((150 + (i * 4) % 240)); [ "$y" -gt 270 ] && y=$((390 - y))
    printf ' sleep 0.0166 mousemove --window %s %d %d' "$window" "$x" "$y"
  done
}
if [ "$what" = drag ]; then
  actions=$(drag_actions)
  before=$(cpu); start=$(date +%s.%N)
  # shellcheck disable=SC2086
  xdotool $actions 2>/dev/null
  after=$(cpu); end=$(date +%s.%N)
  xdotool mouseup 1 2>/dev/null
  kill -0 "$pid" 2>/dev/null || { echo "idle_cpu: the program ended early" >&2; exit 1; }
  report $((after - before)) "$start" "$end" drag
  exit 0
fi
if [ "$what" = paused ]; then
  measure level
  # Our pause menu slides in over a second; the peer pauses with space.
  key=Escape
  [ "$library" = peer ] && key=space
  xdotool windowfocus --sync "$window" key "$key" 2>/dev/null
  sleep 2
fi
measure "$what"
