#!/usr/bin/env bash
# Runs the demo café on a built Win32 tree and compares its transcript with the committed one;
# checks that the icon sheet is a PNG. The output folder's own path is the only line that
# differs between runs (the statistics server's serials and ports are masked by the demo).
# With VX_WINEARCH=win64 the café is a 64-bit prefix, in <output folder>-win64, and the
# transcript the same.
#   demo_check.sh <source tree> <Win32 build tree> <output folder>
set -euo pipefail
source_tree=$1
tree=$2
out=$3

source "$source_tree/tests/e2e/e2e_common.sh"
private_network "$0" "$@"  # the statistics server's port is fixed and the machine's
out=$out$kind_suffix

# The test's own folder: the demo makes it anew (its café stopped first).
[ -f "$out/cafe/.vantora-cafe" ] && bash "$source_tree/scripts/cafe.sh" stop "$out/cafe" >/dev/null 2>&1 || true
rm -rf "$out"
# The café's prefix (about 600 MB) goes when the checks pass; the rest of the folder stays.
made_prefixes+=("$out/cafe/prefix")
trap end_prefixes EXIT
# demo <folder>: one run. The demo's own output is its transcript (kept in the folder) and the
# closing lines; its errors go to the transcript too, whose end is shown when it fails.
demo() {
  VX_DEMO_TREE=$tree VX_DEMO_DIR=$1 bash "$source_tree/scripts/demo.sh" >"$out.stdout" 2>"$out.stderr"
}
demo "$out" || { echo "the demo failed:"; cat "$out.stderr"; tail -n 30 "$out.stdout"; exit 1; }

status=0
check_run() {  # <which run>
  if ! diff -u "$source_tree/demo/expected_transcript.txt" "$out/transcript.txt"; then
    echo "the $1 run's transcript differs from demo/expected_transcript.txt"
    status=1
  fi
  if [ "$(head -c 8 "$out/icons.png" | od -An -tx1 | tr -d ' \n')" != "89504e470d0a1a0a" ]; then
    echo "the $1 run's icons.png is no PNG file"
    status=1
  fi
}
check_run first

# A second run, named through a link to the folder, starts from a fresh café: nothing of the
# first run's stays (a file left among its logs goes) and the transcript is the same.
touch "$out/logs/left-from-before"
ln -sfn "$out" "$out.link"
demo "$out.link" || { echo "the second demo failed:"; cat "$out.stderr"; tail -n 30 "$out.stdout"; exit 1; }
[ ! -e "$out/logs/left-from-before" ] || { echo "the second run kept the first run's files"; status=1; }
check_run second

# A folder of someone else's files is refused and left as it was.
rm -rf "$out.foreign" && mkdir -p "$out.foreign" && echo mine >"$out.foreign/notes.txt"
if demo "$out.foreign"; then
  echo "the demo ran in a folder it did not make"
  status=1
fi
[ "$(cat "$out.foreign/notes.txt" 2>/dev/null)" = mine ] && [ "$(ls -A "$out.foreign")" = notes.txt ] ||
  { echo "the demo changed a folder it did not make: $(ls -A "$out.foreign")"; status=1; }

[ $status -eq 0 ] && echo "the demo's transcript is the expected one, again from a fresh café; the icon sheet is a PNG; a folder of someone else's is refused"
exit $status
