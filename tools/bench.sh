#!/usr/bin/env bash
# Builds the benchmark programs optimised and runs them all (or the ones named: strings, ...).
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/setup.sh
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORAVEL_TESTS=OFF -DMORAVEL_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
names=("$@")
if [[ ${#names[@]} -eq 0 ]]; then
  for b in "$build"/bench/bench_*; do names+=("$(basename "$b" | sed 's/^bench_//')"); done
fi
for n in "${names[@]}"; do
  echo "== $n"
  "$build/bench/bench_$n" --benchmark_min_time=0.2
done
