#!/usr/bin/env bash
# Builds the game (optimised) and starts it on the sample data shipped with the project.
# Installs what is missing first (tools/setup.sh).
set -euo pipefail
cd "$(dirname "$0")"
./tools/setup.sh

build=build/release
# Configured once; afterwards the build itself runs cmake again when a CMakeLists.txt changes.
if [[ ! -f "$build/build.ninja" || ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORAVEL_TESTS=OFF -DMORAVEL_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j "$(nproc)"
cd data
exec "../$build/game/moravel" "$@"
