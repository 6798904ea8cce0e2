#!/usr/bin/env bash
# regsvr32 registers the built control in a fresh prefix and unregisters it again; a checker
# reads what each left in the registry, and reg.exe in which view of the classes it is.
#   registration.sh <build tree> <folder of the checker>
set -euo pipefail
build=$1
here=$2
source "$(dirname "${BASH_SOURCE[0]}")/../e2e_common.sh"
fresh_prefix registration

ocx=$(winpath "$build/bin/VantoraOcx.ocx")
checker=$(winpath "$here/vx_e2e_registry_check.exe")

# in_view <32|64>: the control class is in that view of the machine's classes (reg.exe's /reg:).
# On 64-bit Windows a 32-bit browser looks in the 32-bit view only; on 32-bit Windows there is one.
class_key='HKLM\Software\Classes\CLSID\{2E358AD9-7CC1-4E3D-B6D1-27530125FD28}'
in_view() { run reg query "$class_key" "/reg:$1" >/dev/null 2>&1; }

run regsvr32 /s "$ocx" || fail "regsvr32 answered $?"
run "$checker" --gtest_filter='Registered.*' || fail "the registration is not as expected"
in_view 32 || fail "the control class is not in the 32-bit view"
if [ "$prefix_kind" = win64 ] && in_view 64; then
  fail "the 32-bit control's class is in the 64-bit view too"
fi
run regsvr32 /u /s "$ocx" || fail "regsvr32 /u answered $?"
run "$checker" --gtest_filter='Unregistered.*' || fail "the unregistration is not as expected"
! in_view 32 || fail "the control class stayed in the 32-bit view"
! in_view 64 || fail "the control class is in the 64-bit view"
echo "registration and unregistration as expected"
