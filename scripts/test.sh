#!/bin/sh
# Installs what is missing, builds everything and runs the whole test suite. Extra arguments
# go to CMake (.ci/run passes -DTW_WERROR=ON, then -DTW_SANITIZE=ON). BUILD_DIR picks the build
# folder (default: build-test); BUILD_TYPE the build type (default: Debug).
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build_dir=${BUILD_DIR:-build-test}
jobs=$(scripts/jobs.sh)
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Debug}" "$@"
cmake --build "$build_dir" -j "$jobs"
# No window and no sound card needed: SDL's dummy drivers (CTest sets them per test as well).
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
cd "$build_dir"
ctest --output-on-failure -j "$jobs"
