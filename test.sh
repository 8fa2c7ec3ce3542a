#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer tree build/test and runs every
# test headless: an Xvfb of its own on a free display, SDL's dummy audio.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
tools/install-deps

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKEST_SANITIZE=ON \
      -DKEST_BUILD_TESTS=ON -DKEST_BUILD_BENCH=ON >/dev/null
cmake --build build/test -j "$jobs"

# An Xvfb of its own on a free display.
. tools/xvfb.sh
start_xvfb

export SDL_AUDIODRIVER=dummy
# No X input method: the one libX11 opens for SDL's window leaks, and the
# leak check cannot tell that leak from ours (see tools/lsan.supp).
export XMODIFIERS=@im=kest_none
# Window tests fail, not skip, when they get no window.
export KEST_REQUIRE_WINDOW=1
# Window tests run side by side, each on an X server of its own: two of
# llvmpipe's threads each, not one a core, keep them from crowding out the
# rest (its frames are the same bytes whatever the count).
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
# intercept_tls_get_addr=0: the leak check otherwise now and then follows a
# stale thread-local block of the OpenGL driver and dies.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

cd build/test
ctest --output-on-failure -j "$jobs" --timeout 600
