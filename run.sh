#!/usr/bin/env bash
# Builds the game (optimised) and starts it on the sample data shipped with the project: the build
# draws and packs the data set into <build>/game/run/Moravel.pak beside "Settings.xml", and the game
# runs in that folder. The build folder is MORAVEL_BUILD (default build/release).
# Installs what is missing first (tools/setup.sh).
set -euo pipefail
# (By parameter expansion: a command substitution would cost a process.)
case "$0" in */*) cd "${0%/*}" ;; esac
./tools/setup.sh

build="${MORAVEL_BUILD:-build/release}"
# Configured once (with Ninja); afterwards the build itself runs cmake again when a CMakeLists.txt
# changes. A folder configured already is used as it is, whatever generator made it.
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORAVEL_TESTS=OFF -DMORAVEL_BENCH=OFF >/dev/null
fi
# Built again only when something the game is built from (anything outside build/, tests/, bench/
# and .git) is newer than the last build that run.sh made: a build with nothing to do would still
# start cmake to check the source folders.
stamp="$build/.run-built"
if [[ ! -x "$build/game/moravel" || ! -f "$stamp" ||
      -n "$(find . \( -path ./build -o -path ./.git -o -path ./tests -o -path ./bench \) -prune -o -newer "$stamp" -print -quit)" ]]; then
  touch "$stamp.next"
  cmake --build "$build" -j "$(nproc)"
  mv "$stamp.next" "$stamp"
fi
cd "$build/game/run"
exec ../moravel "$@"
