#!/usr/bin/env bash
# scripts/cafe.sh on a built Win32 tree: a café started in a folder of its own (a blank in its
# name) prints its prefix, runs its peers, and answers `VantoraAdmin check`, run as the start
# printed it, with status 0 and no problem line; its stop, as printed, leaves no process of the
# prefix; a folder of someone else's files is refused and left as it was. The folders go when
# everything passed.
#   cafe_test.sh <source tree> <Win32 build tree> <folder>
set -euo pipefail
source_tree=$1
build=$2
dir=$3

source "$source_tree/tests/e2e/e2e_common.sh"
private_network "$0" "$@"  # the statistics server's port is fixed and the machine's
dir=$dir$kind_suffix
cafe=$source_tree/scripts/cafe.sh
export VX_CAFE_TREE=$build
prefix=$dir/prefix

# Every process whose environment names the prefix (no process of this script has it), each
# as "<pid> <command line>".
of_prefix() {
  local f pid
  for f in $(grep -lzxF "WINEPREFIX=$prefix" /proc/[0-9]*/environ 2>/dev/null || true); do
    pid=${f#/proc/}
    pid=${pid%/environ}
    printf '%s %s\n' "$pid" "$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
  done
}

[ -f "$dir/.vantora-cafe" ] && bash "$cafe" stop "$dir" >/dev/null 2>&1 || true
rm -rf "$dir" "$dir.foreign"
trap 'bash "$cafe" stop "$dir" >/dev/null 2>&1 || true' EXIT
mkdir -p "$(dirname "$dir")"
bash "$cafe" start "$dir" >"$dir.start" 2>&1 || fail "start failed: $(cat "$dir.start")"
# The prefix's line, read by the shell as it is printed, names the prefix.
[ "$(eval "$(grep -m1 '^WINEPREFIX=' "$dir.start")" && printf '%s' "$WINEPREFIX")" = "$prefix" ] ||
  fail "start did not print WINEPREFIX=$prefix: $(cat "$dir.start")"

status=0
running=$(of_prefix)
for peer in 'manager.exe --variant server' 'manager.exe --variant client' 'statsd.exe --port 5321'; do
  grep -qF "$peer" <<<"$running" || { echo "no $peer is running; the prefix runs:"; echo "$running"; status=1; }
done

# printed <start of the line>: the command the start printed after that text, to be run by bash.
printed() { sed -n "s/^ *$1 *//p" "$dir.start" | head -n 1; }

# check, on the console (as the start printed it) and as JSON: status 0, no problem line.
console=0
json=0
eval "bash $(printed 'VantoraAdmin:')" >"$dir.check.gbk" || console=$?
bash "$cafe" run "$dir" 'D:\Halv\gamemenu\VantoraAdmin.exe' check --json >"$dir.check.json" || json=$?
iconv -f GBK -t UTF-8 "$dir.check.gbk" | tr -d '\r' >"$dir.check.txt"
if [ $console -ne 0 ] || [ $json -ne 0 ] || grep -q '^  问题  ' "$dir.check.txt" ||
  ! grep -q '^结论: 没有问题' "$dir.check.txt"; then
  echo "check answered $console (console) and $json (JSON):"
  cat "$dir.check.txt"
  status=1
fi
/usr/bin/python3 - "$dir.check.json" <<'PY' || status=1
import json, sys
r = json.load(open(sys.argv[1], encoding="utf-8"))
problems = [l for l in r["lines"] if l["level"] == "problem"]
if r["status"] != 0 or problems or not r["lines"]:
    print("the JSON report: status %s, problem lines %s" % (r["status"], problems))
    sys.exit(1)
PY

eval "bash $(printed '== the café runs until:')" >"$dir.stop" 2>&1 ||
  { echo "stop failed: $(cat "$dir.stop")"; status=1; }
left=$(of_prefix)
[ -z "$left" ] || { echo "still running after stop:"; echo "$left"; status=1; }

# A folder of someone else's files is refused and left as it was.
mkdir -p "$dir.foreign" && echo mine >"$dir.foreign/notes.txt"
if bash "$cafe" start "$dir.foreign" >/dev/null 2>&1; then
  echo "a café was started in a folder it did not make"
  status=1
fi
[ "$(ls -A "$dir.foreign")" = notes.txt ] && [ "$(cat "$dir.foreign/notes.txt")" = mine ] ||
  { echo "start changed a folder it did not make: $(ls -A "$dir.foreign")"; status=1; }

if [ $status -eq 0 ]; then
  trap - EXIT
  rm -rf "$dir" "$dir.foreign" "$dir".start "$dir".stop "$dir".check.*
  echo "cafe: started, checked clean, stopped with nothing of its prefix left; a foreign folder refused"
fi
exit $status
