#!/usr/bin/env bash
# Memory in a level: each program plays the first level from its shipped
# start-up script under an Xvfb of its own; after the level has settled the
# program's private and shared memory are printed apart (from
# /proc/PID/smaps_rollup), with the private pages it has written ("dirty"),
# then the mappings holding the most private memory,
# so what is ours (heap, anonymous mappings, our program) stands apart from
# the libraries' and the GL driver's. A library's clean pages count as
# private while no other process maps it (libLLVM for Mesa: some 19 MiB), so
# "private" depends on what else runs; "dirty" does not. Usage:
#   bench/level_memory.sh [program ...]   (default build/bin/quillo_opengl
#                                           and build/bin/quillo_full)
# SETTLE_SECONDS (default 6) is the wait in the level before reading.
set -euo pipefail
cd "$(dirname "$0")/.."
programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=(build/bin/quillo_opengl build/bin/quillo_full)
settle=${SETTLE_SECONDS:-6}
. tools/xvfb.sh
start_xvfb
export SDL_AUDIODRIVER=dummy
export XMODIFIERS=@im=kest_none
home=$(mktemp -d /tmp/quillo_memory_XXXXXX)
pid=
trap '[ -n "$pid" ] && { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }; stop_xvfb; rm -rf "$home"' EXIT

# Sizes in kB of the fields of one smaps block list, summed by mapping name.
top_private() {
  awk '
    /^[0-9a-f]+-[0-9a-f]+ / { name = (NF >= 6) ? $6 : "[anonymous]"; next }
    /^Private_(Clean|Dirty):/ { private[name] += $2 }
    END { for (n in private) if (private[n] > 0) printf "%10.1f MiB  %s\n", private[n] / 1024, n }
  ' "/proc/$1/smaps" | sort -rn | awk -v n="${2:-10}" 'NR <= n' # reads all: no SIGPIPE for sort
}

printf '%-16s %10s %10s %10s %10s %10s %10s\n' program "rss MiB" "pss MiB" "private" "shared" "swap" "dirty"
for program in "${programs[@]}"; do
  [ -x "$program" ] || { echo "level_memory: no program $program (build it first, e.g. ./run.sh once)" >&2; exit 1; }
  shipped=autoexec.txt
  case "$program" in *quillo_full) shipped=autoexec_d3d.txt ;; esac
  sed -e 's/"Quillotopia"/"Quillotopia memory"/' \
      -e 's/^starttask( quillo, Game, 30, Menu, 1 )$/starttask( quillo, Game, 30, Game, "?open_map?" )/' \
      "$shipped" > "$home/level.txt"
  HOME="$home" XDG_DATA_HOME="$home" "$program" "$home/level.txt" </dev/null >/dev/null 2>&1 &
  pid=$!
  timeout 60 xdotool search --sync --onlyvisible --name '^Quillotopia memory$' >/dev/null
  sleep "$settle"
  kill -0 "$pid" 2>/dev/null || { echo "level_memory: $program ended early" >&2; exit 1; }
  awk -v p="$(basename "$program")" '
    /^Rss:/ { rss = $2 } /^Pss:/ { pss = $2 } /^Swap:/ { swap = $2 }
    /^Private_(Clean|Dirty):/ { private += $2 } /^Private_Dirty:/ { dirty += $2 } /^Shared_(Clean|Dirty):/ { shared += $2 }
    END { printf "%-16s %10.1f %10.1f %10.1f %10.1f %10.1f %10.1f\n", p, rss / 1024, pss / 1024, private / 1024, shared / 1024, swap / 1024, dirty / 1024 }
  ' "/proc/$pid/smaps_rollup"
  echo "  most private memory, by mapping:"
  top_private "$pid" 8 | sed 's/^/  /'
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
done
