#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# mklogo on 16000 x 12000 PNGs of 8 and 16 bits a sample, plain and interlaced, made here by
# large_png: wall time and peak resident memory (/usr/bin/time). The peak counts the pages of the
# mapped file that have been read, so the file's size is given beside it. Usage: bench/mklogo/large.sh [BUILD_DIR]
set -euo pipefail

build_dir=$(cd "${1:-$(dirname "$0")/../../build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo '| input                         |  file size |   wall | peak resident |'
echo '|-------------------------------|------------|--------|---------------|'
for interlacing in plain interlaced; do
  for depth in 8 16; do
    source=$work/large-$depth-$interlacing.png
    "$build_dir/bench/large_png" "$source" "$depth" "$interlacing"
    /usr/bin/time -o "$work/time" -f '%e %M' "$build_dir/bin/mklogo" "$source" "$work/logo.sys"
    read -r seconds kilobytes <"$work/time"
    printf '| 16000 x 12000, %2d, %-10s | %7d MB | %4.1f s | %10d MB |\n' "$depth" "$interlacing" \
      "$(( $(stat -c %s "$source") / 1000000 ))" "$seconds" "$(( kilobytes / 1024 ))"
    rm -f "$source"
  done
done
