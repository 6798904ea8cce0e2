#!/usr/bin/env bash
# Fails when a C or C++ file of the tree is not as .clang-format lays it out, naming the files.
# Formatting only: run `scripts/check_format.sh --fix` to rewrite them in place.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
unformatted=$(clang-format --dry-run "${files[@]}" 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$unformatted" ]; then
  echo "not formatted as .clang-format says (scripts/check_format.sh --fix):"
  printf '  %s\n' $unformatted
  exit 1
fi
echo "${#files[@]} files formatted as .clang-format says"
