#!/usr/bin/env bash
# Runs the demo café on a built Win32 tree and compares its transcript with the committed one;
# checks that the icon sheet is a PNG. The output folder's own path is the only line that
# differs between runs (the statistics server's serials and ports are masked by the demo).
#   demo_check.sh <source tree> <Win32 build tree> <output folder>
set -euo pipefail
source_tree=$1
tree=$2
out=$3

source "$source_tree/tests/e2e/control/e2e_common.sh"
private_network "$0" "$@"  # the statistics server's port is fixed and the machine's

# The test's own folder: the demo makes it anew.
[ -d "$out/prefix" ] && WINEPREFIX=$out/prefix wineserver -k 2>/dev/null || true
rm -rf "$out"
# The demo's own output is its transcript (kept in the folder) and the closing lines; its
# errors go to the transcript too, whose end is shown when it fails.
VX_DEMO_TREE=$tree VX_DEMO_DIR=$out bash "$source_tree/scripts/demo.sh" >"$out.stdout" 2>"$out.stderr" ||
  { echo "the demo failed:"; cat "$out.stderr"; tail -n 30 "$out.stdout"; exit 1; }

status=0
if ! diff -u "$source_tree/demo/expected_transcript.txt" "$out/transcript.txt"; then
  echo "the transcript differs from demo/expected_transcript.txt"
  status=1
fi
if [ "$(head -c 8 "$out/icons.png" | od -An -tx1 | tr -d ' \n')" != "89504e470d0a1a0a" ]; then
  echo "icons.png is no PNG file"
  status=1
fi
[ $status -eq 0 ] && echo "the demo's transcript is the expected one; the icon sheet is a PNG"
exit $status
