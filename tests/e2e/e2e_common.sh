# Helpers of the control's end-to-end scripts: a fresh Wine prefix of their own, Windows paths,
# the manager tools and what they log, the statistics server, a drive letter of the prefix, and
# a reader of the configuration package of our own. Sourced with the build tree as $build.
# VX_WINEARCH chooses the kind of prefix: win32 (the default) as 32-bit Windows, win64 as 64-bit
# Windows, where the same 32-bit control runs under WoW64.

source "$(dirname "${BASH_SOURCE[0]}")/../../tools/statsd/start_statsd.sh"

# private_network <script> <arguments...>: the script again in a network namespace of its own
# where unshare and ip can make one: its loopback keeps other test runs off the statistics
# server's fixed port. Elsewhere the script goes on where it is.
private_network() {
  if [ -z "${VX_PRIVATE_NET:-}" ] && command -v ip >/dev/null && unshare --net true 2>/dev/null; then
    exec unshare --net env VX_PRIVATE_NET=1 bash "$@"
  fi
  if [ -n "${VX_PRIVATE_NET:-}" ]; then
    ip link set lo up
  fi
}

prefix_kind=${VX_WINEARCH:-win32}
case $prefix_kind in
  win32) kind_suffix="" ;;
  win64) kind_suffix=-win64 ;;
  *) echo "FAIL: VX_WINEARCH is win32 or win64, not $prefix_kind" >&2; exit 1 ;;
esac

# work_folder <folder>: where a test keeps its files: the folder, or in a 64-bit prefix its
# win64/ subfolder, so that both kinds of one test can run at once.
work_folder() {
  local folder=$1${kind_suffix:+/$prefix_kind}
  mkdir -p "$folder"
  printf '%s' "$folder"
}

# fresh_prefix <name>: a new, empty prefix <build>/e2e-prefix-control-<name> (with -win64 after
# it in a 64-bit prefix), whose Wine processes end with the script. A prefix takes about 600 MB
# (a 64-bit one's system folders are links): end_prefixes, the script's exit trap, removes every
# prefix the script made when it passes, and keeps them for a look when it fails (or when
# VX_KEEP_PREFIXES is set). A script with an exit trap of its own calls end_prefixes in it.
made_prefixes=()
fresh_prefix() {
  export VX_WINEPREFIX="$build/e2e-prefix-control-$1$kind_suffix"
  [ -d "$VX_WINEPREFIX" ] && WINEPREFIX=$VX_WINEPREFIX wineserver -k 2>/dev/null || true
  rm -rf "$VX_WINEPREFIX" "$VX_WINEPREFIX.lock"
  made_prefixes+=("$VX_WINEPREFIX")
  trap end_prefixes EXIT
  # No display: a message box or dialog fails at once instead of waiting for a click.
  unset DISPLAY
}

# end_prefixes: ends the Wine processes of every prefix the script made (fresh_prefix, or added
# to made_prefixes); removes the prefixes when the script is passing (exit status 0). What a
# program left in a prefix's temporary folders fails the script and keeps that prefix, as the
# test command's own watch of those folders would have found it.
end_prefixes() {
  local status=$? p left
  for p in "${made_prefixes[@]}"; do
    WINEPREFIX=$p wineserver -k 2>/dev/null || true
    left=$(find "$p"/drive_c/users/*/Temp "$p"/drive_c/windows/temp -mindepth 1 -maxdepth 1 \
             2>/dev/null || true)
    if [ -n "$left" ]; then
      printf 'FAIL: left in the temporary folders of %s:\n%s\n' "$p" "$left" >&2
      status=1
    elif [ "$status" -eq 0 ] && [ -z "${VX_KEEP_PREFIXES:-}" ]; then
      rm -rf "$p" "$p.lock"
    fi
  done
  exit "$status"
}

# run <program> <args...>: a Win32 program in the prefix. The system programs named bare
# (regsvr32, cscript, reg) are, in a 64-bit prefix, the 32-bit ones of C:\windows\syswow64: those
# a café administrator registers the 32-bit control with and the 32-bit browser's world.
run() {
  local program=$1
  shift
  case $prefix_kind:$program in
    win64:regsvr32 | win64:cscript | win64:reg) program="C:\\windows\\syswow64\\$program.exe" ;;
  esac
  "$build/wine-run" "$program" "$@"
}

# winpath <linux path>: the same file as drive Z: shows it.
winpath() { printf 'Z:%s' "$1" | tr '/' '\\'; }

# logged <utf-8 text>: the text's GBK bytes as the manager tool writes them (printable ASCII
# as is, backslash and quote escaped, every other byte as \xHH).
logged() {
  printf '%s' "$1" | iconv -f UTF-8 -t GBK | od -An -v -tx1 | tr -s ' \n' '\n\n' | sed '/^$/d' |
    while read -r hex; do
      local b=$((16#$hex))
      if [ "$b" -eq 92 ]; then printf '\\\\'
      elif [ "$b" -eq 34 ]; then printf '\\"'
      elif [ "$b" -ge 32 ] && [ "$b" -lt 127 ]; then printf "\\x$hex"
      else printf '\\x%s' "$(printf '%s' "$hex" | tr a-f A-F)"
      fi
    done
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# start_manager <server|client> <result> <log>: a manager tool in the background that answers
# every request with <result> and logs it; returns once it is ready. stop_managers ends them.
managers=()
start_manager() {
  local variant=$1 result=$2 log=$3
  rm -f "$log"
  # exec: the background job is the manager's own process, so stop_managers ends it.
  (exec "$build/wine-run" "$(winpath "$build/bin/manager.exe")" --variant "$variant" \
    --result "$result" --log "$(winpath "$log")") &
  managers+=($!)
  for _ in $(seq 300); do
    grep -q '^ready' "$log" 2>/dev/null && return 0
    sleep 0.1
  done
  stop_managers
  fail "the $variant manager did not start"
}

stop_managers() {
  local pid
  for pid in "${managers[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  managers=()
}

# requests <log>: the requests a manager logged, without their byte counts.
requests() { grep '^request' "$1" | sed 's/ text_bytes=[0-9]*$//' || true; }

# request_line <command> <utf-8 param> <utf-8 text>: a request as the manager logs it.
request_line() {
  printf 'request command=%s param="%s" text="%s"\n' "$1" "$(logged "$2")" "$(logged "$3")"
}

# expect_requests <what> <log> <expected lines>: the manager saw exactly these requests.
expect_requests() {
  local actual
  actual=$(requests "$2")
  [ "$actual" = "$3" ] && return 0
  echo "the $1 saw:"; printf '%s\n' "$actual"
  echo "expected:"; printf '%s\n' "$3"
  return 1
}

# map_drive <letter> <linux folder>: the letter names the folder in the prefix.
map_drive() {
  ln -sfn "$2" "$VX_WINEPREFIX/dosdevices/$(printf '%s' "$1" | tr 'A-Z' 'a-z'):"
}

# check_pak <package> <file packed>: reads the package as the menu's other components would and
# says what is wrong with it, if anything: the 24-byte header (bytes 53 43 4D 47, version
# 0x101, the data length, the time of packing as a file time within ten minutes of now, the
# sum of all 16-bit little-endian words with the checksum field at zero, an odd last byte on
# its own), then the file's bytes unchanged.
check_pak() {
  local pak=$1 data=$2 problems
  [ -f "$pak" ] || { echo "no package $pak"; return 1; }
  problems=$(od -An -v -tu1 "$pak" | awk -v want="$(stat -c %s "$data")" -v now="$(date +%s)" '
    function le32(o) { return b[o] + b[o + 1] * 256 + b[o + 2] * 65536 + b[o + 3] * 16777216 }
    { for (i = 1; i <= NF; i++) b[n++] = $i }
    END {
      if (n < 24) { print "shorter than its header (" n " bytes)"; exit }
      if (b[0] != 83 || b[1] != 67 || b[2] != 77 || b[3] != 71) print "magic " b[0] " " b[1] " " b[2] " " b[3]
      if (le32(4) != 257) print "version " le32(4)
      if (le32(8) != n - 24) print "length field " le32(8) " for " n - 24 " bytes behind the header"
      if (n - 24 != want) print n - 24 " bytes behind the header for a file of " want
      sum = 0
      for (i = 0; i < n; i += 2) {
        lo = (i >= 20 && i < 24) ? 0 : b[i]
        hi = (i + 1 >= n || (i + 1 >= 20 && i + 1 < 24)) ? 0 : b[i + 1]
        sum = (sum + lo + hi * 256) % 4294967296
      }
      if (sum != le32(20)) print "checksum " le32(20) " where the words sum to " sum
      packed = (le32(12) + le32(16) * 4294967296) / 10000000 - 11644473600
      if (packed < now - 600 || packed > now + 600) print "packed at " packed " s, now is " now " s"
    }')
  if ! tail -c +25 "$pak" | cmp -s - "$data"; then
    problems="$problems${problems:+$'\n'}the bytes behind the header are not the file's"
  fi
  [ -z "$problems" ] && return 0
  printf '%s: %s\n' "$pak" "$problems"
  return 1
}
