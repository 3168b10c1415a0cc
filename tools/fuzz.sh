#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz (apart from the normal gcc build) and runs
# each for a few seconds (FUZZ_SECONDS, default 5), as many at a time as there are cores
# (FUZZ_JOBS), from a seed corpus written by the engine's own writers. Inputs found along the way
# are kept in build/fuzz/corpus for the next run. Fails when a fuzzer finds a crash, a leak or
# undefined behaviour; the input that did it is left in build/fuzz/artifacts.
# With --build-only it builds the targets and runs nothing (test.sh builds them while its tests run).
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/setup.sh

build=build/fuzz
seconds=${FUZZ_SECONDS:-5}
targets=(pak archive xml config levels gamefiles gameconfig png jpeg j2k qimg tga psd dds pvr image spr map place modifiers aniplace wav ogg zelt scene locale levelbuild dialogs)

# The libraries are compiled in batches (unity build), as in the test build.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DMORAVEL_SANITIZE=ON -DMORAVEL_FUZZ=ON -DMORAVEL_TESTS=OFF -DMORAVEL_BENCH=OFF -DMORAVEL_UNITY=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_all
[[ "${1:-}" == --build-only ]] && exit 0

rm -rf "$build/seeds"
"$build/tests/fuzz/fuzz_seeds" "$build/seeds"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Runs one target from a scratch folder of its own (the pak target writes its archive file there);
# its output goes to build/fuzz/fuzz_<name>.log, its exit status to fuzz_<name>.status.
run_target() {
  local name=$1
  mkdir -p "$build/corpus/$name" "$build/artifacts/$name" "$build/work/$name"
  local rc=0
  (cd "$build/work/$name" && "../../tests/fuzz/fuzz_$name" -max_total_time="$seconds" -max_len=16384 \
      -print_final_stats=0 -artifact_prefix="../../artifacts/$name/" "../../corpus/$name" "../../seeds/$name" \
      >"../../fuzz_$name.log" 2>&1) || rc=$?
  echo "$rc" >"$build/fuzz_$name.status"
}

# As many targets at a time as there are cores; the results are reported in the list's order.
jobs=${FUZZ_JOBS:-$(nproc)}
rm -f "$build"/fuzz_*.status
running=0
for name in "${targets[@]}"; do
  if ((running >= jobs)); then
    wait -n || true
    running=$((running - 1))
  fi
  run_target "$name" &
  running=$((running + 1))
done
wait || true

status=0
for name in "${targets[@]}"; do
  echo "== fuzz_$name (${seconds}s)"
  if [[ "$(cat "$build/fuzz_$name.status" 2>/dev/null)" != 0 ]]; then
    echo "fuzz_$name FAILED; see $build/fuzz_$name.log and $build/artifacts/$name" >&2
    tail -n 40 "$build/fuzz_$name.log" >&2
    status=1
  else
    grep -E "^#[0-9]+ *DONE" "$build/fuzz_$name.log" || tail -n 1 "$build/fuzz_$name.log"
  fi
done
exit $status
