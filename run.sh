#!/usr/bin/env bash
# Installs what is missing, builds in build/ and starts the OpenGL program from
# the folder that holds data/. Arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKEST_BUILD_TESTS=OFF >/dev/null
cmake --build build
exec build/bin/quillo_opengl "$@"
