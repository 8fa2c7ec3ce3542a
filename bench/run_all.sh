#!/usr/bin/env bash
# Every performance figure in one table: builds the benchmarks and both
# programs in a Release tree of its own (build/bench, through ccache), runs
# each benchmark ROUNDS times (default 3; Google Benchmark's repetitions,
# ours and the reference interleaved) and prints
#   figure | ours | reference | ratio | goal | met
# each figure min / median / max of the rounds, the ratio of the medians.
# References: pugixml, a bare Box2D world of the same bodies, and the peer
# game's CPU when /usr/games/numptyphysics is installed (skipped when not).
# Window figures run under an Xvfb of their own (Mesa's software renderer).
# Usage: bench/run_all.sh [ROUNDS]; CPU_SECONDS (default 10) is the span of
# each idle CPU figure (a busy level is measured from 0.5 s to 5 s),
# SETTLE_SECONDS (default 4) the wait in a level before it; the raw figures
# stay in build/bench/run_all/. The CPU rows divide by the peer game in the
# same state (bench/idle_cpu.sh).
# bench/run_all.sh --smoke: one short round of every benchmark instead, no
# goals judged (bench/smoke.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${1:-}" = --smoke ] && exec bench/smoke.sh
rounds=${1:-3}
cpu_seconds=${CPU_SECONDS:-10}
export SETTLE_SECONDS=${SETTLE_SECONDS:-4}
tree=build/bench
out=$(pwd)/$tree/run_all
peer=/usr/games/numptyphysics

cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKEST_BUILD_TESTS=ON -DKEST_BUILD_BENCH=ON >/dev/null
targets=(quillo_opengl quillo_full startup_bench sprite_bench xml_bench world_bench stroke_bench
  levelpicture_bench replay_bench d3d9sw_bench menu_bench)
echo "run_all: building ${targets[*]} in $tree" >&2
cmake --build "$tree" -j "${JOBS:-2}" --target "${targets[@]}" >"$tree/run_all_build.log" 2>&1 ||
  { tail -n 30 "$tree/run_all_build.log" >&2; exit 1; }
rm -rf "$out"
mkdir -p "$out"
results=$out/results.tsv
: >"$results"

# One figure: key and value, a line per round.
put() { printf '%s\t%s\n' "$1" "$2" >>"$results"; }

. tools/xvfb.sh
start_xvfb
export SDL_AUDIODRIVER=dummy
export XMODIFIERS=@im=kest_none
started=$(date +%s)
step() { echo "run_all: $1 ($(($(date +%s) - started)) s)" >&2; }

# Google Benchmark runs: repetitions interleaved, every round kept.
gbench() {
  local name=$1 filter=$2
  shift 2
  "$tree/bench/$name" --benchmark_filter="$filter" --benchmark_repetitions="$rounds" \
    --benchmark_enable_random_interleaving=true --benchmark_out="$out/$name.json" --benchmark_out_format=json \
    "$@" >"$out/$name.txt" 2>&1 || { tail -n 20 "$out/$name.txt" >&2; exit 1; }
}

step "sprites"
gbench sprite_bench 'BM_Frame/sprites:(100|1000|5000)/own_textures:[01]/moving:1/atlas:1'
step "XML"
gbench xml_bench 'BM_(Pugi_)?(ReadFile/bodies:|ReadCompactString/bodies:|WriteString/bodies:[0-9]+/compact:[01])'
step "world step"
gbench world_bench 'Pile/bodies:'
step "stroke release"
gbench stroke_bench 'StrokeToBody/64'
# In the game: the pass that takes the button's release, the frame included.
gbench menu_bench 'BM_StrokeRelease'
step "PNG level load"
gbench levelpicture_bench 'LoadPngLevel'
step "software device"
gbench d3d9sw_bench 'BM_Frame(Turned|Upright)Sprites/64/300'

step "replay"
for ((i = 0; i < rounds; i += 3)); do "$tree/bench/replay_bench" >>"$out/replay_bench.txt"; done
awk '$2 == "background" { print "replay." $1 "\t" $6; print "replayfree." $1 "\t" $9 }' "$out/replay_bench.txt" \
  >>"$results"

step "start-up"
"$tree/bench/startup_bench" "$rounds" >"$out/startup_bench.txt"
awk '/^Start to first drawn frame of / { program = $7; sub(",", "", program) }
     /^start to first frame / { print "start." program "\t" $5 "\t" $6 "\t" $7 }
     /^our own start / && !/idle sleeps/ { print "own." program "\t" $4 "\t" $5 "\t" $6 }' \
  "$out/startup_bench.txt" >"$out/startup.tsv"
while IFS=$'\t' read -r key median min max; do put "$key" "$min"; put "$key" "$median"; put "$key" "$max"; done \
  <"$out/startup.tsv"

step "CPU"
# Within each state the three programs take turns, so a change of the
# machine's load falls on all of them alike.
programs=("$tree/bin/quillo_opengl" "$tree/bin/quillo_full")
[ -x "$peer" ] && programs+=("$peer")
for ((i = 0; i < rounds; ++i)); do
  for what in menu paused busy drag; do
    for program in "${programs[@]}"; do
      name=$(basename "$program")
      [ "$name" = numptyphysics ] && name=peer
      # Once more when it fails: a loaded machine's X server now and then
      # shows a window too late.
      bench/idle_cpu.sh "$program" "$cpu_seconds" "$what" >"$out/cpu.txt" 2>&1 ||
        bench/idle_cpu.sh "$program" "$cpu_seconds" "$what" >"$out/cpu.txt" 2>&1 ||
        { cat "$out/cpu.txt" >&2; exit 1; }
      awk -v p="$name" '/^cpu / { print "cpu." p "." $2 "\t" $3 }' "$out/cpu.txt" >>"$results"
    done
  done
done
[ -x "$peer" ] || echo "run_all: $peer is not installed: the CPU rows have no reference" >&2

step "memory"
for ((i = 0; i < rounds; ++i)); do
  bench/level_memory.sh "$tree/bin/quillo_opengl" "$tree/bin/quillo_full" >"$out/memory.txt" 2>&1 ||
    { cat "$out/memory.txt" >&2; exit 1; }
  awk '$1 ~ /^quillo_/ { print "private." $1 "\t" $4; print "shared." $1 "\t" $5; print "dirty." $1 "\t" $7 }' "$out/memory.txt" >>"$results"
done

step "TERM"
for ((i = 0; i < rounds; ++i)); do
  bench/term_time.sh "$tree/bin/quillo_opengl" "$tree/bin/quillo_full" >"$out/term.txt" 2>&1 ||
    { cat "$out/term.txt" >&2; exit 1; }
  awk '$1 == "term" { print "term." $2 "." $3 "\t" $4 }' "$out/term.txt" >>"$results"
done

step "done"
python3 bench/run_all_table.py "$out" "$([ -x "$peer" ] && echo peer || echo nopeer)"
