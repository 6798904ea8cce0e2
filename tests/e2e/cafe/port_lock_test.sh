#!/usr/bin/env bash
# scripts/cafe.sh and the machine's lock of UDP port 5321: a stop leaves no process behind that
# holds the lock or will take it, whether the café's start had the lock or was still waiting for
# it when it was cut off (Ctrl+C: the waiting holder ignores the signal). A lock file of the
# test's own stands for the machine's; no Wine is run.
#   port_lock_test.sh <source tree> <folder>
set -euo pipefail
source_tree=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
unset VX_PRIVATE_NET
source "$source_tree/scripts/cafe.sh"
port_lock=$work/port.lock
: >"$port_lock"

# The processes that have the lock file open, as "<pid> <command line>".
openers() {
  local fd pid
  for fd in /proc/[0-9]*/fd/*; do
    [ "$(readlink "$fd" 2>/dev/null)" = "$port_lock" ] || continue
    pid=${fd#/proc/}
    pid=${pid%%/*}
    printf '%s %s\n' "$pid" "$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
  done | sort -u
}

status=0
for case in held waiting; do
  dir=$work/$case
  prefix=$dir/prefix
  mkdir -p "$dir"
  : >"$dir/.vantora-cafe"
  other=
  if [ "$case" = waiting ]; then
    # Another café has the port: this start waits for it.
    (exec 9>>"$port_lock" && flock 9 && : >"$work/other-has-it" && exec sleep 300) </dev/null \
      >/dev/null 2>&1 &
    other=$!
    for _ in $(seq 100); do [ -f "$work/other-has-it" ] && break; sleep 0.1; done
  fi
  (lock_port) </dev/null >/dev/null 2>&1 &
  start=$!
  for _ in $(seq 100); do [ -n "$(state_get lock)" ] && break; sleep 0.1; done
  if [ "$case" = held ]; then
    wait "$start" || { echo "held: the start did not get the free lock"; status=1; }
  else
    sleep 0.5
    kill "$start" 2>/dev/null || true  # the start cut off while it waits
    wait "$start" 2>/dev/null || true
  fi
  (stop_cafe) >/dev/null 2>&1 || { echo "$case: stop failed"; status=1; }
  # The other café stops in turn: nothing of this one may take the lock now.
  [ -z "$other" ] || { kill "$other"; wait "$other" 2>/dev/null || true; }
  sleep 0.5
  left=$(openers)
  if [ -n "$left" ]; then
    echo "$case: after the stop these processes have the port's lock file open:"
    echo "$left"
    for pid in $(cut -d' ' -f1 <<<"$left"); do kill "$pid" 2>/dev/null || true; done
    status=1
  fi
  flock -n "$port_lock" true || { echo "$case: the lock is still held after the stop"; status=1; }
done

[ $status -ne 0 ] || { rm -rf "$work"; echo "cafe port lock: released by every stop"; }
exit $status
