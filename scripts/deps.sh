#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12, as root; quiet when all is there.
set -euo pipefail

packages=(cmake ninja-build g++ clang-14 libclang-rt-14-dev libgtest-dev libgmock-dev
          libbenchmark-dev libxml2-dev g++-mingw-w64-i686-posix mingw-w64-tools wine wine32:i386 wine64
          libwine-dev xvfb xauth valgrind locales clang-format python3-pil fonts-wqy-microhei iproute2
          wixl msitools)

# Wine takes the GBK locale's code page for Unix file names; without the compiled glibc locale
# no non-ASCII name can be created under Wine.
gbk_locale() {
  locale -a 2>/dev/null | grep -qix 'zh_CN.gbk' && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "the zh_CN.GBK locale is missing (run as root to make it)" >&2
    return 1
  fi
  # localedef may warn and exit non-zero although it made the locale: check the result.
  localedef -i zh_CN -f GBK zh_CN.GBK >/dev/null 2>&1 || true
  locale -a 2>/dev/null | grep -qix 'zh_CN.gbk' || { echo "cannot make the zh_CN.GBK locale" >&2; return 1; }
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  gbk_locale
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages (run as root to install them): ${missing[*]}" >&2
  exit 1
fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
# Another apt or dpkg (an unattended upgrade, a second installer) may hold the locks: wait for
# them, up to VX_APT_LOCK_WAIT seconds (10 minutes) in all, instead of failing at once.
lock_wait=${VX_APT_LOCK_WAIT:-600}
lock_deadline=$((SECONDS + lock_wait))
# apt_get <arguments...>: apt-get, quiet unless it fails. apt-get waits for dpkg's locks itself
# (DPkg::Lock::Timeout, the time left) but not for the package lists' lock of "update": that is
# tried again every 5 s until the same deadline. Its messages in English (LC_ALL=C), whatever
# the machine's language, so that a held lock is recognised.
apt_get() {
  local out said= left
  while :; do
    left=$((lock_deadline - SECONDS))
    [ "$left" -gt 0 ] || left=0
    out=$(LC_ALL=C apt-get -o DPkg::Lock::Timeout="$left" "$@" 2>&1) && return 0
    if ! grep -q 'Could not get lock' <<<"$out" || [ "$SECONDS" -ge "$lock_deadline" ]; then
      printf '%s\n' "$out" >&2
      return 1
    fi
    [ -n "$said" ] || echo "another apt holds its lock: waiting (up to ${lock_wait} s)"
    said=1
    sleep 5
  done
}
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
gbk_locale
