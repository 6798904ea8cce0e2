# Helpers of the control's end-to-end scripts: a fresh Wine prefix of their own, Windows paths,
# GBK bytes as the manager tool logs them. Sourced with the build tree as $build.

# fresh_prefix <name>: a new, empty prefix <build>/e2e-prefix-control-<name>, whose Wine
# processes end with the script.
fresh_prefix() {
  export VX_WINEPREFIX="$build/e2e-prefix-control-$1"
  [ -d "$VX_WINEPREFIX" ] && WINEPREFIX=$VX_WINEPREFIX wineserver -k 2>/dev/null || true
  rm -rf "$VX_WINEPREFIX" "$VX_WINEPREFIX.lock"
  trap 'WINEPREFIX=$VX_WINEPREFIX wineserver -k 2>/dev/null || true' EXIT
  # No display: a message box or dialog fails at once instead of waiting for a click.
  unset DISPLAY
}

# run <program> <args...>: a Win32 program in the prefix.
run() { "$build/wine-run" "$@"; }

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
