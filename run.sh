#!/usr/bin/env bash
# Installs what is missing, builds in build/ and starts the OpenGL program from
# the folder that holds data/. Arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps
tools/build-game
exec build/bin/quillo_opengl "$@"
