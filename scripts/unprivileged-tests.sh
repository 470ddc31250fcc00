#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# After test.sh as root: the tests that skipped there (permission bits do not stop root) run
# again as the unprivileged user nobody, so that a CI machine that runs as root does not leave
# them out. test.sh names them in its report; each must run and pass.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

[ "$(id -u)" -eq 0 ] || exit 0

mapfile -t skipped < <(sed -n 's/.*<testcase name="\([^"]*\)".*status="notrun".*/\1/p' "$test_report")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chown nobody:nogroup "$scratch"

as_nobody() {
  (cd "$scratch" && setpriv --reuid=nobody --regid=nogroup --clear-groups \
    env HOME="$scratch" TMPDIR="$scratch" QT_QPA_PLATFORM=offscreen "$@")
}

for test in "${skipped[@]}"; do
  program="$build_dir/tests/${test%%.*}"
  echo "As nobody: $test"
  as_nobody test -x "$program" || { echo "FAIL: nobody cannot run $program"; exit 1; }
  output=$(as_nobody "$program" --gtest_filter="${test#*.}" 2>&1) || { echo "$output"; exit 1; }
  if ! grep -q '^\[  PASSED  \] 1 test' <<<"$output" || grep -q '^\[  SKIPPED \]' <<<"$output"; then
    echo "$output"
    echo "FAIL: $test did not run as nobody"
    exit 1
  fi
done
echo "${#skipped[@]} tests that root skipped passed as nobody"
