#!/usr/bin/env bash
# Builds the whole project with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test;
# then builds and runs the sound tests with ThreadSanitizer, and the fuzz targets (tools/fuzz.sh).
# Installs what is missing first (tools/setup.sh).
set -euo pipefail
cd "$(dirname "$0")"
./tools/setup.sh

jobs=$(nproc)
build=build/test
# The libraries and the test programs are compiled in batches (unity build, cmake/Moravel.cmake).
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DMORAVEL_SANITIZE=ON -DMORAVEL_WERROR=ON -DMORAVEL_TESTS=ON -DMORAVEL_BENCH=ON -DMORAVEL_UNITY=ON >/dev/null
cmake --build "$build" -j "$jobs"

# The sound tests' ThreadSanitizer build (which cannot share a build with AddressSanitizer) and then
# the fuzz targets (tools/fuzz.sh, another compiler) are built while the tests run, at the lowest
# priority: the end-to-end flows leave part of the cores idle while they wait on their X servers
# and the game, and the compiler takes what they leave. Their output is shown when they fail.
mkdir -p build
tsan=build/tsan
background_log=build/background-build.log
setsid -w nice -n 19 bash -c '
  set -euo pipefail
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DMORAVEL_THREAD_SANITIZE=ON -DMORAVEL_WERROR=ON -DMORAVEL_TESTS=ON -DMORAVEL_BENCH=OFF -DMORAVEL_UNITY=ON >/dev/null
  cmake --build "$1" -j "$2" --target sound_tests
  ./tools/fuzz.sh --build-only' background "$tsan" "$jobs" >"$background_log" 2>&1 &
background_build=$!
trap 'kill -- -"$background_build" 2>/dev/null || true' EXIT

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Leaks inside system libraries that our code cannot free (listed with their reason).
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 900

if ! wait "$background_build"; then
  cat "$background_log" >&2
  echo "the ThreadSanitizer build of the sound tests or the fuzz targets' build failed" >&2
  exit 1
fi
trap - EXIT
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir "$tsan" -j "$jobs" -R sound --output-on-failure --timeout 900
./tools/fuzz.sh
