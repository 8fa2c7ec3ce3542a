#!/bin/bash
# Plays a level of ours at the screen as a player would, for trying moves
# by hand: starts quillo_opengl (a Release build) under an Xvfb of its own,
# in a fresh home and a copy of data/, straight in the level, then runs the
# moves given one a line on stdin, in world units (the camera at rest):
#   wait S | shot NAME | click X Y | erase X Y | line X0 Y0 X1 Y1 |
#   box X0 Y0 X1 Y1 | stroke X0 Y0 X1 Y1 ... (open path) | key NAME
# and says whether the level ended ("ENDED" and the log line) on stdout.
# Usage: tools/play_at_screen.sh PROGRAM data/levels/NAME.xml OUTDIR < moves
set -u
program=$(realpath "$1"); level=$2; out=$(realpath -m "$3")
repo=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$out"
. "$repo/tools/xvfb.sh"
start_xvfb || exit 1
run=$(mktemp -d /tmp/play_at_screen_XXXXXX)
trap 'kill $game 2>/dev/null; wait $game 2>/dev/null; stop_xvfb; rm -rf "$run"' EXIT
mkdir -p "$run/work" "$run/home/Quillotopia/data/dev"
cp -r "$repo/data" "$repo/cache" "$run/work/"
echo '<GameOptions><playOffline>1</playOffline></GameOptions>' >"$run/home/Quillotopia/data/dev/gameoptions.xml"
sed "s|starttask( quillo, Game, 30, Menu, 1 )|starttask( quillo, Game, 30, Game, \"$level\" )|" \
    "$repo/autoexec.txt" >"$run/work/script.txt"
log="$run/home/Quillotopia/log.txt"
(cd "$run/work" && HOME="$run/home" XDG_DATA_HOME="$run/home" SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 \
    exec "$program" script.txt >"$out/stdout.txt" 2>&1) &
game=$!
win=""
for i in $(seq 1 300); do
  win=$(xdotool search --name "Quillotopia" 2>/dev/null | head -1)
  [ -n "$win" ] && grep -q "Loaded level" "$log" 2>/dev/null && break
  sleep 0.1
done
[ -n "$win" ] || { echo "NO WINDOW"; exit 1; }
sleep 2
px() { awk -v v="$1" 'BEGIN{printf "%d", v*32+512}'; }
py() { awk -v v="$1" 'BEGIN{printf "%d", v*32+584}'; }
path() {  # mouse down at the first point, through the rest, up: one xdotool chain
  local b=$1; shift
  # shellcheck disable=SC2046
  xdotool $(awk -v w="$win" -v b="$b" -v pts="$*" 'BEGIN {
    n = split(pts, p, " ");
    printf "mousemove --sync --window %s %d %d mousedown %s", w, p[1]*32+512, p[2]*32+584, b;
    for (i = 3; i < n; i += 2)
      for (s = 1; s <= 12; ++s)
        printf " sleep 0.02 mousemove --window %s %d %d", w,
          (p[i-2] + (p[i]-p[i-2])*s/12)*32+512, (p[i-1] + (p[i+1]-p[i-1])*s/12)*32+584;
    printf " sleep 0.05 mouseup %s", b }')
}
while read -r cmd a b c d rest; do
  case "$cmd" in
    ""|"#"*) ;;
    wait) sleep "$a" ;;
    shot) import -window root "$out/$a.png" ;;
    click) xdotool mousemove --sync --window "$win" "$(px "$a")" "$(py "$b")" sleep 0.05 click 1 ;;
    erase) xdotool mousemove --sync --window "$win" "$(px "$a")" "$(py "$b")" sleep 0.05 click 3 ;;
    line) path 1 "$a" "$b" "$c" "$d" ;;
    box) path 1 "$a" "$b" "$c" "$b" "$c" "$d" "$a" "$d" "$a" "$b" ;;
    stroke) path 1 $a $b $c $d $rest ;;
    key) xdotool key --window "$win" "$a" ;;
    *) echo "unknown move: $cmd" ;;
  esac
  kill -0 $game 2>/dev/null || { echo "CRASHED (the program ended)"; break; }
done
if grep -q "Level end" "$log"; then echo "ENDED: $(grep 'Level end' "$log" | head -1)"; else echo "not ended"; fi
grep -E "<!>|Unknown command" "$log" | head -5
cp "$log" "$out/log.txt"
