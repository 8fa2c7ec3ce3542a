#!/usr/bin/env bash
# One short round of every benchmark program under bench/ and of the CPU,
# memory and TERM scripts, so that none stops working unseen; figures are printed,
# no goal is judged. Run as bench/run_all.sh --smoke. The tree is
# BENCH_TREE, by default build/test, the one ./test.sh builds (Debug with the
# sanitizers: the figures say only that the benchmark runs, and a memory
# error fails it); a tree not yet configured is made Release.
# A benchmark program without a line in the table below fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
tree=${BENCH_TREE:-build/test}
out=$root/$tree/smoke
rm -rf "$out"
mkdir -p "$out"

# The program's arguments for one short round; Google Benchmark's programs
# get a filter of a few of their smallest cases.
declare -A args=(
  [brush_bench]="gbench ."
  [console_bench]="gbench ."
  [d3d9sw_bench]="gbench BM_FramePaper|BM_FrameTurnedSprites/64/"
  [drawing_bench]="gbench ."
  [editor_undo_bench]="gbench ."
  [levelpicture_bench]="gbench ."
  [map_bench]="gbench ."
  [map_moving_bench]="gbench ."
  [mapviews_bench]="gbench BM_OpenMap|BM_MapFrame"
  [menu_bench]="gbench BM_MenuFrame|BM_PauseMenuFrame/opengl|BM_StrokeRelease"
  [sprite_bench]="gbench sprites:100/own_textures:[01]/moving:1/atlas:1"
  [stroke_bench]="gbench StrokeToBody/64|points:2048"
  [world_bench]="gbench Pile/bodies:(10|100)\$"
  [xml_bench]="gbench bodies:29(/|\$)"
  [replay_bench]="plain 1"
  [startup_bench]="plain 1"
  [webapi_bench]="goal 5"
)

programs=()
for source in bench/*_bench.cpp; do
  name=$(basename "$source" .cpp)
  [ -n "${args[$name]:-}" ] || { echo "smoke: no smoke run for $name (add it to bench/smoke.sh)" >&2; exit 1; }
  programs+=("$name")
done

if [ ! -f "$tree/build.ninja" ]; then
  cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKEST_BUILD_TESTS=ON -DKEST_BUILD_BENCH=ON >/dev/null
fi
echo "smoke: building ${#programs[@]} benchmarks and both programs in $tree" >&2
cmake --build "$tree" -j "${JOBS:-$(nproc 2>/dev/null || echo 2)}" --target "${programs[@]}" quillo_opengl quillo_full \
  >"$out/build.log" 2>&1 || { tail -n 30 "$out/build.log" >&2; exit 1; }

. tools/xvfb.sh
start_xvfb
export SDL_AUDIODRIVER=dummy
export XMODIFIERS=@im=kest_none
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

failed=0
# A run fails on a bad exit, a benchmark's own error or a sanitizer's report.
judge() {
  local name=$1 status=$2 allowed=$3 log=$out/$1.txt
  if { [ "$status" -ne 0 ] && [ "$status" -ne "$allowed" ]; } ||
    grep -qE 'ERROR OCCURRED|runtime error:|ERROR: (AddressSanitizer|LeakSanitizer)' "$log"; then
    echo "FAIL $name (exit $status): $log"
    grep -E 'ERROR|runtime error:|SUMMARY:' "$log" | head -n 5 | sed 's/^/  /'
    failed=1
    return
  fi
  echo "ok   $name"
  grep -vE '^([0-9]{4}-[0-9]{2}-|\*\*\*WARNING|-{10}|Running |Run on|CPU Caches|  L[123] |Load Average|$)' "$log" | sed 's/^/  /'
}

for name in "${programs[@]}"; do
  read -r kind first <<<"${args[$name]}"
  status=0
  case "$kind" in
    gbench)
      timeout 600 "$tree/bench/$name" --benchmark_filter="$first" --benchmark_min_time=0.01 \
        --benchmark_repetitions=1 >"$out/$name.txt" 2>&1 || status=$?
      judge "$name" "$status" 0 ;;
    plain)
      timeout 600 "$tree/bench/$name" "$first" >"$out/$name.txt" 2>&1 || status=$?
      judge "$name" "$status" 0 ;;
    # Exit 1 is a goal missed, which a smoke run does not judge.
    goal)
      timeout 600 "$tree/bench/$name" "$first" >"$out/$name.txt" 2>&1 || status=$?
      judge "$name" "$status" 1 ;;
  esac
done

# The CPU and memory scripts on both programs, a second each.
for program in quillo_opengl quillo_full; do
  for what in menu paused busy drag; do
    status=0
    SETTLE_SECONDS=1 timeout 300 bench/idle_cpu.sh "$tree/bin/$program" 1 "$what" >"$out/cpu.$program.$what.txt" 2>&1 ||
      status=$?
    judge "cpu.$program.$what" "$status" 0
  done
done
status=0
SETTLE_SECONDS=1 timeout 300 bench/level_memory.sh "$tree/bin/quillo_opengl" "$tree/bin/quillo_full" \
  >"$out/memory.txt" 2>&1 || status=$?
judge memory "$status" 0
status=0
SETTLE_SECONDS=1 timeout 600 bench/term_time.sh "$tree/bin/quillo_opengl" "$tree/bin/quillo_full" \
  >"$out/term.txt" 2>&1 || status=$?
judge term "$status" 0

[ "$failed" -eq 0 ] && echo "smoke: every benchmark ran" || echo "smoke: some benchmarks failed" >&2
exit "$failed"
