#!/usr/bin/env bash
# Builds the fuzz targets with clang (build/fuzz) and runs each for SECONDS,
# several at once, on its corpus (build/fuzz/corpus/<target>, grown by the
# runs) and its seeds (fuzz/seeds/<target>, and for some targets the game's
# own files of that kind). Fails when any target reports a
# crash, leak, time-out, memory blow-up or sanitizer error; what failed is
# kept in build/fuzz/artifacts/ and its log in build/fuzz/logs/.
#   fuzz/run.sh SECONDS [TARGET ...]      e.g. fuzz/run.sh 20, fuzz/run.sh 600 console_lines
#   fuzz/run.sh --build                   builds the targets only
# FUZZ_PARALLEL sets how many targets run at once (default: the core count).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

seconds=${1:-}
build_only=0
if [ "$seconds" = "--build" ]; then build_only=1; seconds=1; fi
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: fuzz/run.sh SECONDS [TARGET ...]" >&2
  exit 2
fi
shift
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in fuzz/seeds/*/; do targets+=("$(basename "$dir")"); done
fi

build="$root/build/fuzz"
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DKEST_BUILD_FUZZ=ON -DKEST_BUILD_TESTS=OFF -DKEST_SANITIZE=OFF >/dev/null
fi
mkdir -p "$build/logs"
if ! cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target fuzz_targets >"$build/logs/build.log" 2>&1; then
  grep -E "error|FAILED" "$build/logs/build.log" | head -n 20 >&2
  echo "fuzz/run.sh: the fuzz targets do not build (build/fuzz/logs/build.log)" >&2
  exit 1
fi
[ "$build_only" -eq 0 ] || exit 0

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# The targets' scratch files (options, lists, indexes are written with
# fsync) go to memory when it can hold them.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

mkdir -p "$build/logs" "$build/artifacts"
parallel=${FUZZ_PARALLEL:-$(nproc 2>/dev/null || echo 2)}

# Inputs are cut to 4096 bytes, except for targets whose inputs are larger
# by nature (whole levels: ours are 24-29 kB).
declare -A max_len=([level_document]=32768)
max_len[old_level_document]=16384
# Our level pictures are 22-25 kB.
max_len[level_picture]=32768
max_len[solution_file]=65536
max_len[map_files]=16384
max_len[scene_files]=32768
# Seeds beside fuzz/seeds/<target>: the game's own files of that kind.
declare -A more_seeds=([level_document]="$root/data/levels")

run_one() {
  local target=$1
  local corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  "$build/fuzz/fuzz_$target" "$corpus" "$root/fuzz/seeds/$target" ${more_seeds[$target]:-} \
    -max_total_time="$seconds" -max_len="${max_len[$target]:-4096}" -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
    >"$build/logs/$target.log" 2>&1
}

declare -A pids=()
running=0
for target in "${targets[@]}"; do
  if [ ! -x "$build/fuzz/fuzz_$target" ]; then
    echo "fuzz/run.sh: no target $target" >&2
    exit 2
  fi
  while [ "$running" -ge "$parallel" ]; do
    wait -n || true
    running=$((running - 1))
  done
  run_one "$target" &
  pids[$target]=$!
  running=$((running + 1))
done

failed=0
for target in "${targets[@]}"; do
  status=0
  wait "${pids[$target]}" || status=$?
  log="$build/logs/$target.log"
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1 || true)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1 || true)
  corpus=$( (grep -Eo 'corp: [0-9]+/[0-9a-zA-Z]+' "$log" || true) | tail -1 | cut -d' ' -f2)
  # A sanitizer report that did not end the run is a failure too.
  if [ "$status" -ne 0 ] || grep -qE 'runtime error:|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)' "$log"; then
    echo "FAIL $target (exit $status): see $log"
    grep -E 'ERROR:|runtime error:|SUMMARY:' "$log" | head -5 | sed 's/^/  /'
    failed=1
  else
    echo "ok   $target: ${seconds}s, ${execs:-?} runs, ${rate:-?} runs/s, corpus ${corpus:-?}"
  fi
done
exit "$failed"
