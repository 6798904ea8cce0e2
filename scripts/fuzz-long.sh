#!/usr/bin/env bash
# The long fuzz runs: every fuzz target for ten minutes (VX_FUZZ_SECONDS) under AddressSanitizer
# and UndefinedBehaviorSanitizer, over its committed seeds and a working corpus in the build
# tree. A target's own bounds of time and memory (its FLAGS in fuzz/<target>/CMakeLists.txt)
# are given after the common ones. Stops at the first target that finds a fault; the crashing
# input is left in the build tree's fuzz folder and named in the output. VX_JOBS bounds the
# build's jobs (all processors when unset).
#   scripts/fuzz-long.sh [target...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VX_BUILD_ROOT:-$root/build}/fuzz
seconds=${VX_FUZZ_SECONDS:-600}

"$root/scripts/deps.sh"
mkdir -p "$(dirname "$build")"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVX_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >"$build.configure.log" 2>&1 ||
  { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j"${VX_JOBS:-$(nproc)}"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in "$root"/fuzz/*/; do
    [ -f "$dir/CMakeLists.txt" ] && targets+=("$(basename "$dir")")
  done
fi

for t in "${targets[@]}"; do
  exe="$build/fuzz/$t/$t"
  work="$build/fuzz/$t/corpus"
  mkdir -p "$work"
  read -r -a flags <"$build/fuzz/$t/flags" || flags=()
  printf '\n== %s for %s s\n' "$t" "$seconds"
  (cd "$build/fuzz/$t" &&
    "$exe" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 ${flags[@]+"${flags[@]}"} \
      "$work" "$root/fuzz/corpus/$t")
done
printf '\n== every fuzz target ran clean\n'
