#!/usr/bin/env bash
# The benchmarks in an optimised native build (build/bench): each program prints its ratios
# against a floor measured in the same run. Not part of CI; the test command only builds them
# (in the sanitizer tree) so that they keep compiling.
#   scripts/bench.sh [benchmark program...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VX_BUILD_ROOT:-$root/build}/bench

"$root/scripts/deps.sh"
mkdir -p "$(dirname "$build")"
source "$root/scripts/temp_watch.sh"
temp_watch_start "$build"
trap temp_watch_end EXIT
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX_BENCH=ON \
  >"$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }

programs=("$@")
if [ ${#programs[@]} -eq 0 ]; then
  for src in "$root"/bench/*_bench.cpp; do
    programs+=("$(basename "$src" .cpp)")
  done
fi
cmake --build "$build" -j"$(nproc)" --target "${programs[@]}"
for p in "${programs[@]}"; do
  printf '\n== %s\n' "$p"
  "$build/bench/$p"
done

printf '\n== nothing left in the temporary folder\n'
temp_watch_check
