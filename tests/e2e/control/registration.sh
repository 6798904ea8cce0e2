#!/usr/bin/env bash
# regsvr32 registers the built control in a fresh prefix and unregisters it again; a checker
# reads what each left in the registry.
#   registration.sh <build tree> <folder of the checker>
set -euo pipefail
build=$1
here=$2
source "$(dirname "${BASH_SOURCE[0]}")/../e2e_common.sh"
fresh_prefix registration

ocx=$(winpath "$build/bin/VantoraOcx.ocx")
checker=$(winpath "$here/vx_e2e_registry_check.exe")

run regsvr32 /s "$ocx" || fail "regsvr32 answered $?"
run "$checker" --gtest_filter='Registered.*' || fail "the registration is not as expected"
run regsvr32 /u /s "$ocx" || fail "regsvr32 /u answered $?"
run "$checker" --gtest_filter='Unregistered.*' || fail "the unregistration is not as expected"
echo "registration and unregistration as expected"
