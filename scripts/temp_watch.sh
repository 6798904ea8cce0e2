# What a run of the test or benchmark command leaves in the system's temporary folders. Sourced
# by scripts/test.sh and scripts/bench.sh.
#   temp_watch_start <build root>  before the run: natively TMPDIR becomes a fresh folder of the
#                                  run's own (other runs on the machine never show in it); the
#                                  Temp folders of the Wine prefixes under the build root are
#                                  listed
#   temp_watch_check               at the end: names each folder or file the run left in either
#                                  and fails when there is one
#   temp_watch_end                 in the EXIT trap, once Wine's servers are ended: removes the
#                                  run's TMPDIR with what is in it (prefixes keep theirs)

# The Wine prefixes under the build root: every folder that holds a drive_c.
temp_watch_prefixes() {
  find "$temp_watch_build" -name drive_c -type d -prune -printf '%h\n' 2>/dev/null | LC_ALL=C sort ||
    true
}

# Every entry of the prefixes' Temp folders (the user's, and Windows' own) as "<inode> <time>
# <path>", so that an entry of a prefix made anew during the run is new even where its name is
# not.
temp_watch_wine_entries() {
  local prefix t
  temp_watch_prefixes | while IFS= read -r prefix; do
    for t in "$prefix"/drive_c/users/*/Temp "$prefix"/drive_c/windows/temp; do
      if [ -d "$t" ]; then find "$t" -mindepth 1 -maxdepth 1 -printf '%i %T@ %p\n' 2>/dev/null; fi
    done
  done | LC_ALL=C sort || true
}

# What is in the run's TMPDIR, but Wine's server folders: Wine makes $TMPDIR/wine-XXXXXX with a
# server-<device>-<inode> folder (its lock and socket) for each server it starts, and leaves them.
temp_watch_native_entries() {
  local entry
  find "$temp_watch_dir" -mindepth 1 -maxdepth 1 -print 2>/dev/null | LC_ALL=C sort |
    while IFS= read -r entry; do
      if [[ $(basename "$entry") == wine-?????? ]] && [ -d "$entry" ] &&
        [ -z "$(find "$entry" -mindepth 1 ! -regex '.*/server-[^/]*\(/\(lock\|socket\)\)?' -print -quit)" ]; then
        continue
      fi
      printf '%s\n' "$entry"
    done || true
}

temp_watch_start() {
  temp_watch_build=$1
  temp_watch_dir=$(mktemp -d "${TMPDIR:-/tmp}/vx-run-XXXXXX")
  export TMPDIR=$temp_watch_dir
  temp_watch_before=$(temp_watch_wine_entries)
}

temp_watch_check() {
  local left=() entry
  mapfile -t left < <(
    temp_watch_native_entries
    LC_ALL=C comm -13 <(printf '%s\n' "$temp_watch_before") <(temp_watch_wine_entries) | cut -d' ' -f3-
  )
  if [ ${#left[@]} -eq 0 ]; then
    echo "nothing left in the temporary folders"
    return 0
  fi
  for entry in "${left[@]}"; do
    printf 'left in a temporary folder: %s (%s)\n' "$entry" "$(du -sh "$entry" 2>/dev/null | cut -f1)"
  done
  return 1
}

temp_watch_end() {
  if [ -n "${temp_watch_dir:-}" ]; then rm -rf "$temp_watch_dir"; fi
}
