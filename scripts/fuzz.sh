#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs each fuzz target for SECONDS seconds on its seeds (fuzz/corpus/<name>), FUZZ_JOBS of them
# at a time (default: the processor count), and fails when any of them finds a fault.
# Usage: scripts/fuzz.sh SECONDS [NAME...]   (names as in fuzz/corpus; default: all)
# Builds the targets first, with clang-14, in build-fuzz (or FUZZ_BUILD_DIR). What a target finds
# is kept in <build>/fuzz-runs/<name>/ with its log.
set -euo pipefail

project_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:?usage: scripts/fuzz.sh SECONDS [NAME...]}
shift
build=${FUZZ_BUILD_DIR:-$project_root/build-fuzz}
jobs=${FUZZ_JOBS:-$(nproc)}

if [ $# -gt 0 ]; then
  names=("$@")
else
  mapfile -t names < <(ls "$project_root/fuzz/corpus")
fi

# VANTREL_WERROR=ON in the environment (as CI sets it) takes compiler warnings for errors.
CC=clang-14 CXX=clang++-14 cmake -S "$project_root" -B "$build" -DVANTREL_FUZZ=ON -DBUILD_TESTING=OFF \
  -DVANTREL_WERROR="${VANTREL_WERROR:-OFF}"
cmake --build "$build" -j "$(nproc)" --target fuzzers

# A logo is 129078 bytes and the transform's input carries two bytes before it; a FAT16 volume's
# first files lie some 20 KiB in.
max_length() {
  case $1 in
    transform) echo 132000 ;;
    fatdirectory) echo 65536 ;;
    *) echo 16384 ;;
  esac
}

# The picture readers may take a picture of up to their 1 GiB reading budget, and the conversion
# holds copies of it: under ASan that passes libFuzzer's default limit of 2 GiB.
rss_limit() {
  case $1 in
    logoconversion | picture) echo 3072 ;;
    *) echo 2048 ;;
  esac
}

run_one() {
  local name=$1 work="$build/fuzz-runs/$1"
  rm -rf "$work/findings" "$work/tmp" && mkdir -p "$work/corpus" "$work/findings" "$work/tmp"
  # libFuzzer ends without exit handlers: the target's folders are removed here, or kept with a finding.
  if TMPDIR="$work/tmp" "$build/fuzz/${name}_fuzz" -max_total_time="$seconds" -timeout=20 -max_len="$(max_length "$name")" \
       -rss_limit_mb="$(rss_limit "$name")" \
       -print_final_stats=1 -artifact_prefix="$work/findings/" \
       "$work/corpus" "$project_root/fuzz/corpus/$name" > "$work/log" 2>&1; then
    echo "$name: no finding in $(grep -m1 -o 'number_of_executed_units: [0-9]*' "$work/log" | cut -d' ' -f2) runs"
    rm -rf "$work/tmp"
  else
    echo "$name: FINDING, see $work/log and $work/findings/"
    return 1
  fi
}

failed=0
running=0
for name in "${names[@]}"; do
  run_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
