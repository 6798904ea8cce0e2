#!/bin/sh
# The short run of a fuzz target in the test command: its program over the committed seeds,
# the new inputs kept in a scratch folder emptied first. The run then takes the same few
# seconds whatever the long runs (scripts/fuzz-long.sh) left in the build tree's corpus.
#   short_run.sh <scratch folder> <seed folder> <program> [libFuzzer flags...]
set -eu
scratch=$1
seeds=$2
shift 2
rm -rf "$scratch"
mkdir -p "$scratch"
exec "$@" "$scratch" "$seeds"
