#!/usr/bin/env bash
# Builds the whole project with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test;
# then builds and runs the sound tests with ThreadSanitizer, and the fuzz targets (tools/fuzz.sh).
# Installs what is missing first (tools/setup.sh).
set -euo pipefail
cd "$(dirname "$0")"
./tools/setup.sh

jobs=$(nproc)
build=build/test
# The libraries are compiled in batches (unity build, cmake/Moravel.cmake), the test programs file
# by file.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DMORAVEL_SANITIZE=ON -DMORAVEL_WERROR=ON -DMORAVEL_TESTS=ON -DMORAVEL_BENCH=ON -DMORAVEL_UNITY=ON >/dev/null
cmake --build "$build" -j "$jobs"

# The fuzz targets (tools/fuzz.sh, another compiler) are built while the tests run, at the lowest
# priority: the end-to-end flows leave part of the cores idle while they wait on their X servers
# and the game, and the compiler takes what they leave. Its output is shown when it fails.
mkdir -p build
fuzz_log=build/fuzz-build.log
setsid -w nice -n 19 ./tools/fuzz.sh --build-only >"$fuzz_log" 2>&1 &
fuzz_build=$!
trap 'kill -- -"$fuzz_build" 2>/dev/null || true' EXIT

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Leaks inside system libraries that our code cannot free (listed with their reason).
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 900

# The sound tests again under ThreadSanitizer, which cannot share a build with AddressSanitizer.
tsan=build/tsan
cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DMORAVEL_THREAD_SANITIZE=ON -DMORAVEL_WERROR=ON -DMORAVEL_TESTS=ON -DMORAVEL_BENCH=OFF -DMORAVEL_UNITY=ON >/dev/null
cmake --build "$tsan" -j "$jobs" --target sound_tests
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir "$tsan" -j "$jobs" -R sound --output-on-failure --timeout 900

if ! wait "$fuzz_build"; then
  cat "$fuzz_log" >&2
  echo "the fuzz targets' build failed" >&2
  exit 1
fi
trap - EXIT
./tools/fuzz.sh
