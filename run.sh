#!/usr/bin/env bash
# Builds the game (optimised) and starts it on the sample data shipped with the project.
# Installs what is missing first (tools/setup.sh).
set -euo pipefail
cd "$(dirname "$0")"
./tools/setup.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORAVEL_TESTS=OFF -DMORAVEL_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
cd data
exec "../$build/game/moravel" "$@"
