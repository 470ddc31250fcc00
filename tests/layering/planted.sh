#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check-layering.py on a planted tree: an include against the order that closes a cycle, a folder
# that the order does not declare, and a library that links what the order does not name.
# Usage: planted.sh CHECK_LAYERING
set -euo pipefail
check=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/platform/low" "$root/platform/high" "$root/platform/stray"
printf 'low:\nhigh: low\n' > "$root/platform/layering.txt"
printf '#include "platform/high/High.h"\n' > "$root/platform/low/Low.h"
printf '#include "platform/low/Low.h"\n' > "$root/platform/high/High.h"
printf 'add_library(platform_low STATIC Low.cpp)\ntarget_link_libraries(platform_low PRIVATE platform_high)\n' \
  > "$root/platform/low/CMakeLists.txt"
printf 'add_library(platform_high STATIC High.cpp)\ntarget_link_libraries(platform_high PUBLIC platform_low)\n' \
  > "$root/platform/high/CMakeLists.txt"

status=0
report=$("$check" "$root") || status=$?
expected=(
  "platform/stray/ is not declared in platform/layering.txt"
  "platform/low/CMakeLists.txt links high of platform/, platform/layering.txt names nothing"
  "platform/low/Low.h:1: low includes high, against the order: low includes no other folder"
  "include cycle between high, low:"
  "high -> low (platform/high/High.h:1)"
  "low -> high (platform/low/Low.h:1)"
)
[ "$status" -eq 1 ] || { echo "exit status $status, not 1:"; echo "$report"; exit 1; }
for line in "${expected[@]}"; do
  grep -qF -- "$line" <<<"$report" || { echo "missing: $line"; echo "in:"; echo "$report"; exit 1; }
done
