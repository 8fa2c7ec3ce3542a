#!/usr/bin/env bash
# The time from a TERM to the program's end, in a level: each program plays
# a level from its shipped start-up script under an Xvfb of its own; once
# the log says the level is loaded and SETTLE_SECONDS (default 2) more have
# passed, the program gets a TERM, and the milliseconds until it has ended
# (its files written) are printed. The levels: one of ours (LEVEL, default
# line_and_crate), that level with 100 more crates falling (busy_level.py)
# that level with 20,000 more stars (all but the first 100 are not read,
# with a log line) and an old level (version "1.1", the stars straight
# under "Level") with 20,000 stars. Each figure also comes as a machine-readable line
# "term PROGRAM LEVEL MS". Usage:
#   bench/term_time.sh [program ...]   (default build/bin/quillo_opengl
#                                        and build/bin/quillo_full)
set -euo pipefail
cd "$(dirname "$0")/.."
programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=(build/bin/quillo_opengl build/bin/quillo_full)
settle=${SETTLE_SECONDS:-2}
. tools/xvfb.sh
start_xvfb
export SDL_AUDIODRIVER=dummy
export XMODIFIERS=@im=kest_none
home=$(mktemp -d /tmp/quillo_term_XXXXXX)
pid=
trap '[ -n "$pid" ] && { kill -9 "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }; stop_xvfb; rm -rf "$home"' EXIT

level=$(realpath "${LEVEL:-data/levels/line_and_crate.xml}")
cp "$level" "$home/ours.xml"
python3 bench/busy_level.py "$level" "$home/crates.xml"
python3 - "$level" "$home/stars.xml" <<'PY'
import sys
text = open(sys.argv[1], encoding="utf-8").read()
stars = "".join('<Collectable gfx_file="data/gfx/collectable.xml"><Position x="%d" y="%d"/><Radius>1</Radius>'
                "</Collectable>\n" % (i % 40 - 20, i // 40 % 20 - 10) for i in range(20000))
at = text.index("<Collectables>") + len("<Collectables>")
open(sys.argv[2], "w", encoding="utf-8").write(text[:at] + "\n" + stars + text[at:])
PY
python3 - quillo_full/world/tests/data/oldlevels/level_1_1.xml "$home/oldstars.xml" <<'PY'
import sys
text = open(sys.argv[1], encoding="utf-8").read()
stars = "".join('<Collectable gfx_file="data/gfx/collectable.xml"><Position x="%d" y="%d"/><Radius>1</Radius>'
                "</Collectable>\n" % (i % 40 - 20, i // 40 % 20 - 10) for i in range(20000))
at = text.index("<World")
open(sys.argv[2], "w", encoding="utf-8").write(text[:at] + stars + text[at:])
PY

now_ms() { echo $(($(date +%s%N) / 1000000)); }

printf '%-16s %-8s %10s\n' program level "TERM ms"
for program in "${programs[@]}"; do
  [ -x "$program" ] || { echo "term_time: no program $program (build it first, e.g. ./run.sh once)" >&2; exit 1; }
  shipped=autoexec.txt
  case "$program" in *quillo_full) shipped=autoexec_d3d.txt ;; esac
  for name in ours crates stars oldstars; do
    rm -rf "$home/Quillotopia"
    sed -e 's/"Quillotopia"/"Quillotopia term"/' \
        -e "s|^starttask( quillo, Game, 30, Menu, 1 )\$|starttask( quillo, Game, 30, Game, \"$home/$name.xml\" )|" \
        "$shipped" >"$home/level.txt"
    HOME="$home" XDG_DATA_HOME="$home" "$program" "$home/level.txt" </dev/null >/dev/null 2>&1 &
    pid=$!
    log="$home/Quillotopia/log.txt"
    for ((i = 0; i < 1200; ++i)); do
      grep -qs "Loaded level: " "$log" && break
      kill -0 "$pid" 2>/dev/null || { echo "term_time: $program ended before the level $name loaded" >&2; exit 1; }
      sleep 0.1
    done
    grep -qs "Loaded level: " "$log" || { echo "term_time: $program never loaded the level $name" >&2; exit 1; }
    sleep "$settle"
    start=$(now_ms)
    kill -TERM "$pid"
    status=0
    wait "$pid" || status=$?
    end=$(now_ms)
    pid=
    [ "$status" -eq 0 ] || { echo "term_time: $program ended with $status after a TERM in $name" >&2; exit 1; }
    printf '%-16s %-8s %10d\nterm %s %s %d\n' "$(basename "$program")" "$name" $((end - start)) \
      "$(basename "$program")" "$name" $((end - start))
  done
done
