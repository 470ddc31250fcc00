#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# mklogo on the given PNGs (a wallpaper package's, say) beside ImageMagick and a resize then
# pngquant, on every core and on two (taskset -c 0-1), with the physical limit of each file: its
# image data inflated alone by ISA-L (png_inflate). The time of each command is the best of
# RUNS (5) wall times, start-up included, the three commands of a file run in turn.
# Usage: bench/mklogo/wallpapers.sh [BUILD_DIR] FILE.png...
set -euo pipefail

build_dir=$(cd "$(dirname "$0")/../../build" && pwd)
if [ $# -gt 0 ] && [ -d "$1" ]; then build_dir=$(cd "$1" && pwd); shift; fi
mklogo=$build_dir/bin/mklogo
runs=${RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

wall_microseconds() {  # COMMAND...
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(( (end - start) / 1000 ))
}

pin=()  # taskset and its cores, or nothing for every core

resize_then_pngquant() {  # SOURCE
  "${pin[@]}" /usr/bin/convert "$1" -resize '320x400!' PNG24:"$work/resized.png"
  "${pin[@]}" pngquant --force --output "$work/pq.png" 256 "$work/resized.png"
}

# "MKLOGO IMAGEMAGICK PNGQUANT" in seconds, each the best of its runs. Usage: best_of CORES SOURCE
best_of() {
  local ours=999999999 theirs=999999999 quant=999999999 t
  pin=()
  [ "$1" = all ] || pin=(taskset -c "0-$(( $1 - 1 ))")
  for _ in $(seq "$runs"); do
    t=$(wall_microseconds "${pin[@]}" "$mklogo" "$2" "$work/logo.sys")
    ours=$(( t < ours ? t : ours ))
    t=$(wall_microseconds "${pin[@]}" /usr/bin/convert "$2" -resize '320x400!' -colors 256 "$work/im.bmp")
    theirs=$(( t < theirs ? t : theirs ))
    t=$(wall_microseconds resize_then_pngquant "$2")
    quant=$(( t < quant ? t : quant ))
  done
  awk -v a="$ours" -v b="$theirs" -v c="$quant" 'BEGIN { printf "%.3f %.3f %.3f\n", a / 1e6, b / 1e6, c / 1e6 }'
}

echo "best of $runs runs; $(nproc) cores; $(/usr/bin/convert -version | head -1 | cut -d' ' -f2-3); pngquant $(pngquant --version)"
echo
echo '| picture | pixels | ISA-L alone | cores | mklogo | x ISA-L | ImageMagick | mklogo / IM | resize + pngquant |'
echo '|---|---|---|---|---|---|---|---|---|'
for source in "$@"; do
  limit=$("$build_dir/bench/png_inflate" "$source" "$runs")
  size=$(/usr/bin/identify -format '%wx%h' "$source")
  for cores in all 2; do
    read -r ours theirs quant < <(best_of "$cores" "$source")
    printf '| %s | %s | %.1f ms | %s | %.0f ms | %.1f | %.0f ms | %.2f | %.0f ms |\n' \
      "${source#/usr/share/}" "$size" "$(awk -v a="$limit" 'BEGIN { print a * 1000 }')" \
      "$([ "$cores" = all ] && nproc || echo 2)" "$(awk -v a="$ours" 'BEGIN { print a * 1000 }')" \
      "$(awk -v a="$ours" -v b="$limit" 'BEGIN { printf "%.1f", a / b }')" \
      "$(awk -v a="$theirs" 'BEGIN { print a * 1000 }')" \
      "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }')" \
      "$(awk -v a="$quant" 'BEGIN { print a * 1000 }')"
  done
done
