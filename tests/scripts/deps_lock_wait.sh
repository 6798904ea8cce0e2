#!/usr/bin/env bash
# scripts/deps.sh while another apt holds its lock, on a machine whose language is Chinese (apt
# then says "无法获得锁" unless told to speak English): it waits and goes on when the lock is
# released, gives up when it is held past VX_APT_LOCK_WAIT, and fails at once on any other
# error. apt-get and the system programs it asks are stand-ins on PATH; its 5 s pause is short.
#   deps_lock_wait.sh <source tree> <work folder>
set -euo pipefail
tree=$1 work=$2
rm -rf "$work"
mkdir -p "$work/bin"
stub() {  # <name> <body>
  printf '#!/usr/bin/env bash\n%s\n' "$2" >"$work/bin/$1"
  chmod +x "$work/bin/$1"
}
stub id 'echo 0'
stub dpkg-query 'exit 1'  # nothing installed
stub dpkg 'echo i386'
stub locale 'echo zh_CN.gbk'
stub sleep 'exec /bin/sleep 0.1'
# apt-get: the lock is held for its first $LOCKED calls (all: -1), a failure of another kind
# when $BROKEN is set; its messages in the language of the environment, as gettext picks it.
stub apt-get '
n=$(( $(cat "$STATE/calls" 2>/dev/null || echo 0) + 1 )); echo $n >"$STATE/calls"
echo "$*" >>"$STATE/args"
lang=${LC_ALL:-${LC_MESSAGES:-${LANG:-C}}}
if [ -n "${BROKEN:-}" ]; then echo "E: Unable to locate package wixl" >&2; exit 100; fi
if [ "$LOCKED" -lt 0 ] || [ "$n" -le "$LOCKED" ]; then
  case $lang in
    zh_CN*) echo "E: 无法获得锁 /var/lib/apt/lists/lock。锁正由进程 4242（apt-get）持有" >&2 ;;
    *) echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2 ;;
  esac
  exit 100
fi'

status=0
check() {  # <what> <expected status> <expected apt-get calls> <environment...>
  local what=$1 want=$2 calls=$3 rc=0 got
  shift 3
  rm -rf "$work/state" && mkdir -p "$work/state"
  env PATH="$work/bin:$PATH" STATE="$work/state" LANG=zh_CN.UTF-8 LANGUAGE=zh_CN "$@" \
    bash "$tree/scripts/deps.sh" >"$work/out" 2>&1 || rc=$?
  got=$(cat "$work/state/calls" 2>/dev/null || echo 0)
  if [ "$rc" -ne "$want" ] || ! eval "[ $got $calls ]"; then
    echo "FAIL: $what: status $rc (expected $want), $got apt-get calls (expected $calls):"
    cat "$work/out"
    status=1
  fi
}
# what | status | apt-get calls | environment
check "the lock is released after 3 tries" 0 "-eq 5" LOCKED=3 VX_APT_LOCK_WAIT=60
check "the lock is held past the bound" 1 "-ge 2" LOCKED=-1 VX_APT_LOCK_WAIT=1
check "another error" 1 "-eq 1" LOCKED=0 BROKEN=1 VX_APT_LOCK_WAIT=60
grep -q 'Unable to locate package wixl' "$work/out" || { echo "FAIL: the error is not shown"; status=1; }
exit $status
