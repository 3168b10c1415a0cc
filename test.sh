#!/usr/bin/env bash
# Builds the whole project with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test;
# then builds and runs the sound tests with ThreadSanitizer.
# Installs what is missing first (tools/setup.sh).
set -euo pipefail
cd "$(dirname "$0")"
./tools/setup.sh

jobs=$(nproc)
build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DMORAVEL_SANITIZE=ON -DMORAVEL_WERROR=ON -DMORAVEL_TESTS=ON -DMORAVEL_BENCH=ON >/dev/null
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Leaks inside system libraries that our code cannot free (listed with their reason).
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 900

# The sound tests again under ThreadSanitizer, which cannot share a build with AddressSanitizer.
# The libraries were compiled file by file above; here they are compiled in batches (unity build).
tsan=build/tsan
cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DMORAVEL_THREAD_SANITIZE=ON -DMORAVEL_WERROR=ON -DMORAVEL_TESTS=ON -DMORAVEL_BENCH=OFF -DMORAVEL_UNITY=ON >/dev/null
cmake --build "$tsan" -j "$jobs" --target sound_tests
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir "$tsan" -j "$jobs" -R sound --output-on-failure --timeout 900
./tools/fuzz.sh
