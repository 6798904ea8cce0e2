# Starting the statistics server of tools/statsd in the background, for the demo and the
# end-to-end tests. Sourced with the build tree as $build, by scripts that define winpath (a
# Linux path as drive Z: shows it).

# _statsd_ready <log>: how many times the server logged that it is ready.
_statsd_ready() {
  local n
  n=$(grep -c '^ready port=5321' "$1" 2>/dev/null || true)
  echo "${n:-0}"
}

# start_statsd <log> <statsd options...>: the server on port 5321 under $build/wine-run, logging
# to <log> (a Linux path; the server appends to it) and writing its own words to <log>.err;
# returns once it has logged that it is ready, with its process id in $statsd_pid. Wine's server
# holds a killed program's socket a little longer, so a start that finds the port still taken
# is tried again, up to 20 times. Returns 1 (no server left running) when it never got ready.
start_statsd() {
  local log=$1 before attempt
  shift
  before=$(_statsd_ready "$log")
  for attempt in $(seq 20); do
    # exec: the background job is the server's own process, so killing it ends the server.
    (exec "$build/wine-run" "$(winpath "$build/bin/statsd.exe")" --port 5321 \
      --log "$(winpath "$log")" "$@" >"$log.err" 2>&1) &
    statsd_pid=$!
    for _ in $(seq 300); do
      [ "$(_statsd_ready "$log")" -gt "$before" ] && return 0
      kill -0 "$statsd_pid" 2>/dev/null || break
      sleep 0.1
    done
    # Not ready: a server that is still running goes before the next try takes the port.
    kill "$statsd_pid" 2>/dev/null || true
    wait "$statsd_pid" 2>/dev/null || true
    sleep 0.5
  done
  statsd_pid=
  return 1
}
