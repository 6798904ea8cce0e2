#!/bin/sh
# A run of a fuzz target that libFuzzer itself ends (here at its memory bound, as at a timeout
# or a sanitizer report, with no destructor run and no signal raised) leaves nothing in the
# temporary folder.
#   left_nothing.sh <scratch folder> <seed folder> <program>
set -u
scratch=$1
seeds=$2
program=$3
tmp=$(mktemp -d)
rm -rf "$scratch"
mkdir -p "$scratch"
TMPDIR=$tmp "$program" -rss_limit_mb=1 -max_total_time=30 -artifact_prefix="$scratch/" \
  "$scratch" "$seeds" >/dev/null 2>&1
rc=$?
if [ $rc -eq 0 ]; then
  echo "the run was not ended by its memory bound"
  rm -rf "$tmp"
  exit 1
fi
# The folder is removed by a helper process just after the program's end.
for _ in $(seq 50); do
  if [ -z "$(ls -A "$tmp")" ]; then
    rmdir "$tmp"
    exit 0
  fi
  sleep 0.1
done
echo "left in the temporary folder:"
ls -A "$tmp"
rm -rf "$tmp"
exit 1
