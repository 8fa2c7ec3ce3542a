#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer tree build/test and runs every
# test headless: an Xvfb of its own on a free display, SDL's dummy audio.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKEST_SANITIZE=ON \
      -DKEST_BUILD_TESTS=ON -DKEST_BUILD_BENCH=ON >/dev/null
cmake --build build/test -j "$jobs"

# An Xvfb of its own on a free display.
. tools/xvfb.sh
start_xvfb

export SDL_AUDIODRIVER=dummy
. tools/sanitizer_env.sh
# Window tests fail, not skip, when they get no window.
export KEST_REQUIRE_WINDOW=1
# Window tests run side by side, each on an X server of its own. llvmpipe
# draws in the program's own thread: its frames are the same bytes whatever
# the count, and a road test costs a tenth less processor time than with
# each frame handed to two threads of its own.
export LP_NUM_THREADS=${LP_NUM_THREADS:-0}

cd build/test
ctest --output-on-failure -j "$jobs" --timeout 600
