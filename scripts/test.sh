#!/usr/bin/env bash
# Every test tier: the sources' layout, native unit tests under ASan/UBSan, the concurrent ones
# under TSan, the Win32 tests and end-to-end scripts under Wine, and a short run of each fuzz
# target. It fails too when the run leaves a folder or file in a temporary folder
# (scripts/temp_watch.sh).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
"$root/scripts/deps.sh"

jobs=${VX_JOBS:-$(nproc)}  # build and native test jobs
build=${VX_BUILD_ROOT:-$root/build}
status=0

source "$root/scripts/temp_watch.sh"
mkdir -p "$build"
temp_watch_start "$build"

end_wine() {
  # End every Wine process of our prefixes so nothing holds the output open.
  local p
  while IFS= read -r p; do
    WINEPREFIX=$p wineserver -k 2>/dev/null || true
  done < <(temp_watch_prefixes)
}
trap 'end_wine; temp_watch_end' EXIT

configure() {  # dir, extra cmake args...
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug "$@" >"$dir.configure.log" 2>&1 ||
    { cat "$dir.configure.log"; return 1; }
}

step() { printf '\n== %s\n' "$*"; }

step "layout of the sources (.clang-format)"
"$root/scripts/check_format.sh" || status=1

step "native build (AddressSanitizer, UndefinedBehaviorSanitizer)"
configure "$build/native" -DVX_SANITIZE=address,undefined -DVX_BENCH=ON
cmake --build "$build/native" -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$build/native" -j"$jobs" --output-on-failure || status=1

step "native concurrent tests (ThreadSanitizer)"
configure "$build/tsan" -DVX_SANITIZE=thread
cmake --build "$build/tsan" -j"$jobs"
ctest --test-dir "$build/tsan" -j"$jobs" -L concurrent --output-on-failure --no-tests=ignore || status=1

step "Win32 build and tests under Wine"
configure "$build/win32" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake"
cmake --build "$build/win32" -j"$jobs"
ctest --test-dir "$build/win32" -j4 --output-on-failure || status=1

step "Release files (scripts/release.sh), registered and scripted once under Wine; the package under msiexec"
# The Release tree's 64-bit prefixes are copies of the Win32 tree's template, not of one of its own.
export VX_WIN64_TEMPLATE=$build/win32/wineprefix-win64-template
if VX_BUILD_ROOT=$build VX_JOBS=$jobs "$root/scripts/release.sh"; then
  bash "$root/tests/e2e/release/release_check.sh" "$build/release" || status=1
  for arch in win32 win64; do
    VX_WINEARCH=$arch bash "$root/tests/e2e/msi/msi_check.sh" "$build/release" || status=1
  done
else
  status=1
fi

step "fuzz targets (a few seconds each over their seed corpus)"
configure "$build/fuzz" -DVX_FUZZ=ON -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
cmake --build "$build/fuzz" -j"$jobs"
ctest --test-dir "$build/fuzz" -L fuzz --output-on-failure --no-tests=ignore || status=1

step "nothing left in the temporary folders (the run's \$TMPDIR, the Wine prefixes' Temp)"
end_wine
temp_watch_check || status=1

# Each end-to-end test removes its Wine prefix when it passes. A passing run also removes the
# trees' own prefixes and 64-bit templates (about 1.9 GB), which the runner makes again when a
# test needs them (in about 25 s); a failing run keeps them for a look, as VX_KEEP_PREFIXES does.
if [ $status -eq 0 ] && [ -z "${VX_KEEP_PREFIXES:-}" ]; then
  for p in "$build"/*/wineprefix "$build"/*/wineprefix-win64*; do
    [ -e "$p" ] || continue
    case $p in *.lock) continue ;; esac
    WINEPREFIX=$p wineserver -k 2>/dev/null || true
    rm -rf "$p" "$p.lock"
  done
fi
step "disk used by the build trees: $(du -sh "$build" 2>/dev/null | cut -f1) in $build"
if [ $status -eq 0 ]; then step "all tiers passed"; else step "FAILURES above"; fi
exit $status
