#!/usr/bin/env bash
# The benchmarks in an optimised native build (build/bench): each program prints its ratios
# against a floor measured in the same run. Not part of CI; the test command only builds them
# (natively in the sanitizer tree, the Wine tier's programs in the Win32 tree) so that they keep
# compiling.
#   scripts/bench.sh [benchmark program...]
#   scripts/bench.sh --wine [case...]   the Wine tier (bench/wine/wine_bench.sh): the Release
#                                       control (scripts/release.sh, build/release) in a fresh
#                                       prefix; cases first-click up-to-date create-role package
#   VX_JOBS   parallel build jobs (default: all cores; a shared machine gives fewer)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VX_BUILD_ROOT:-$root/build}/bench

"$root/scripts/deps.sh"
source "$root/scripts/temp_watch.sh"

if [ "${1:-}" = --wine ]; then
  shift
  release=${VX_BUILD_ROOT:-$root/build}/release
  VX_BUILD_ROOT=${VX_BUILD_ROOT:-$root/build} "$root/scripts/release.sh"
  cmake --build "$release" -j"${VX_JOBS:-$(nproc)}" \
    --target wine_bench_ours wine_bench_floor wine_bench_cafe wine_bench_pieces manager fakeshell \
    companion_VantoraS companion_VantoraC
  temp_watch_start "$release"
  trap temp_watch_end EXIT
  bash "$root/bench/wine/wine_bench.sh" "$release" "$@"
  printf '\n== nothing left in the temporary folder\n'
  temp_watch_check
  exit
fi

mkdir -p "$(dirname "$build")"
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
cmake --build "$build" -j"${VX_JOBS:-$(nproc)}" --target "${programs[@]}"
for p in "${programs[@]}"; do
  printf '\n== %s\n' "$p"
  "$build/bench/$p"
done

printf '\n== nothing left in the temporary folder\n'
temp_watch_check
