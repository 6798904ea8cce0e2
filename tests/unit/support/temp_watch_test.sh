#!/usr/bin/env bash
# The check of scripts/temp_watch.sh on a small build root with two Wine prefixes: it names
# what the run leaves in its TMPDIR or in a prefix's Temp folder, and nothing another run or an
# earlier one left, nor Wine's server folders.
#   temp_watch_test.sh <source tree> <scratch folder>
set -euo pipefail
source "$1/scripts/temp_watch.sh"
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch/outer"
export TMPDIR=$scratch/outer
build=$scratch/build
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# expect <0|1> <name>...: the check's status, and each name among the entries it reports
# (nothing but "nothing left" when it passes).
expect() {
  local want=$1 got=0 out name
  shift
  out=$(temp_watch_check) || got=$?
  [ "$got" -eq "$want" ] || fail "the check answered $got, not $want:"$'\n'"$out"
  for name in "$@"; do
    grep -qF "left in a temporary folder: $name (" <<<"$out" || fail "$name is not named:"$'\n'"$out"
  done
  [ "$want" -eq 1 ] || [ "$out" = "nothing left in the temporary folders" ] || fail "passed with: $out"
  [ $# -eq 0 ] || [ "$(grep -c '^left in a temporary folder: ' <<<"$out")" -eq $# ] ||
    fail "other entries named:"$'\n'"$out"
}

# A prefix that stays and one the run makes anew, each with an entry an earlier run left.
for p in kept remade; do
  mkdir -p "$build/win32/$p/drive_c/users/root/Temp/old" "$build/win32/$p/drive_c/windows/temp"
done
mkdir -p "$build/win32/remade/drive_c/users/root/Temp/same-name"

temp_watch_start "$build"
run_tmp=$TMPDIR
[ "$(dirname "$run_tmp")" = "$scratch/outer" ] && [ -d "$run_tmp" ] ||
  fail "the run's TMPDIR is $run_tmp"
expect 0

# Another run's folder beside ours, and Wine's server folders in ours.
mkdir -p "$scratch/outer/vx-test-other" "$run_tmp/wine-AbC123/server-fe00-1a2b"
touch "$run_tmp/wine-AbC123/server-fe00-1a2b/lock" "$run_tmp/wine-AbC123/server-fe00-1a2b/socket"
mkdir -p "$run_tmp/wine-XyZ789/server-fe00-3c4d"
expect 0

# What the run leaves: a folder and a file in its TMPDIR, something beside a server folder,
# and entries in both prefixes, one of a prefix made anew under a name of before.
mkdir -p "$run_tmp/vx-test-Ab12Cd/sub"
touch "$run_tmp/stray.tmp" "$run_tmp/wine-XyZ789/server-fe00-3c4d/other"
mkdir "$build/win32/kept/drive_c/users/root/Temp/vx-test-32-7"
touch "$build/win32/kept/drive_c/windows/temp/file.tmp"
rm -rf "$build/win32/remade"
mkdir -p "$build/win32/remade/drive_c/users/root/Temp/same-name"
expect 1 "$run_tmp/vx-test-Ab12Cd" "$run_tmp/stray.tmp" "$run_tmp/wine-XyZ789" \
  "$build/win32/kept/drive_c/users/root/Temp/vx-test-32-7" \
  "$build/win32/kept/drive_c/windows/temp/file.tmp" \
  "$build/win32/remade/drive_c/users/root/Temp/same-name"

temp_watch_end
[ ! -e "$run_tmp" ] || fail "the run's TMPDIR is still there"
[ -d "$scratch/outer/vx-test-other" ] || fail "another run's folder went"
[ -d "$build/win32/kept/drive_c/users/root/Temp/vx-test-32-7" ] || fail "a prefix lost its entry"

rm -rf "$scratch"
[ $failures -eq 0 ] || exit 1
echo "all cases passed"
