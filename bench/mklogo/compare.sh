#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# mklogo beside ImageMagick and pngquant on the same jobs: photo-like pictures made here (a
# 6000 x 4000 JPEG, PNGs of 1920 x 1080 and 5120 x 2880, a 4096 x 4096 WebP) become 320 x 400,
# 256-colour BMPs; and a 320 x 400 truecolour picture gets its palette from mklogo and from
# pngquant. Usage: bench/mklogo/compare.sh [BUILD_DIR]
#
# Time: the median wall time of several runs of each command, start-up included, the two
# commands of a row run in turn.
# Quality: PSNR against one 24-bit reference, the source scaled to 320 x 400 by ImageMagick in
# linear light with Lanczos (the physically right average of the light). Both commands stretch the
# picture to 320 x 400 ("320x400!" and --fit stretch), so the three images share one geometry.
# On the 4:3 screen every stored pixel covers the same 5:3 area, so the PSNR over the 320 x 400
# stored pixels is exactly the area-weighted PSNR of the picture as Windows 95 shows it. For the
# 320 x 400 picture the reference is the picture itself, and pngquant runs at its default speed
# and at its best (--speed 1), both dithered.
set -euo pipefail

build_dir=$(cd "${1:-$(dirname "$0")/../../build}" && pwd)
mklogo=$build_dir/bin/mklogo
runs=${RUNS:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_photo() { "$(dirname "$0")/make-photo.sh" "$@"; }  # WIDTH HEIGHT OUTPUT

# The median wall times of two commands, run in turn so that a change in the machine's load
# between runs weighs on both alike. Usage: median_pair A-COMMAND... -- B-COMMAND...; prints
# "A-SECONDS B-SECONDS".
median_pair() {
  local first=() second=() a=() b=()
  while [ "$1" != -- ]; do first+=("$1"); shift; done
  shift
  second=("$@")
  for _ in $(seq "$runs"); do
    a+=("$(wall_microseconds "${first[@]}")")
    b+=("$(wall_microseconds "${second[@]}")")
  done
  echo "$(median_of "${a[@]}") $(median_of "${b[@]}")"
}

wall_microseconds() {  # COMMAND...
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(( (end - start) / 1000 ))
}

median_of() {  # MICROSECONDS...: the median in seconds
  printf '%s\n' "$@" | sort -n | awk -v n="$#" 'NR == int((n + 1) / 2) { printf "%.3f", $1 / 1e6 }'
}

psnr() {  # REFERENCE IMAGE
  compare -metric PSNR "$1" "$2" null: 2>&1 | awk '{ printf "%.2f", $1 }'
}

compare_on() {  # SOURCE
  local source=$1 name ours theirs
  name=$(basename "$source")
  convert "$source" -colorspace RGB -filter Lanczos -resize '320x400!' -colorspace sRGB PNG24:"$work/ref.png"
  read -r ours theirs < <(median_pair "$mklogo" --fit stretch "$source" "$work/ours.sys" -- \
    convert "$source" -resize '320x400!' -colors 256 -type Palette -compress None BMP3:"$work/theirs.bmp")
  printf '| %-16s | %7.3f s | %7.3f s | %4.2f | %6s dB | %6s dB |\n' "$name" "$ours" "$theirs" \
    "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }')" \
    "$(psnr "$work/ref.png" "bmp:$work/ours.sys")" "$(psnr "$work/ref.png" "$work/theirs.bmp")"
}

palette_on() {  # SOURCE (320 x 400)
  local source=$1 ours pngquant_default pngquant_best
  read -r ours pngquant_default < <(median_pair "$mklogo" --fit stretch "$source" "$work/ours.sys" -- \
    pngquant --force --output "$work/pq.png" 256 "$source")
  pngquant --force --speed 1 --output "$work/pq1.png" 256 "$source"
  printf '| %-16s | %7.3f s | %7.3f s | %6s dB | %6s dB | %6s dB |\n' "$(basename "$source")" "$ours" \
    "$pngquant_default" "$(psnr "$source" "bmp:$work/ours.sys")" "$(psnr "$source" "$work/pq.png")" \
    "$(psnr "$source" "$work/pq1.png")"
}

make_photo 6000 4000 "$work/photo-6000.jpg"
make_photo 1920 1080 "$work/photo-1920.png"
make_photo 5120 2880 "$work/photo-5120.png"
make_photo 4096 4096 "$work/photo-4096.webp"
convert "$work/photo-1920.png" -colorspace RGB -filter Lanczos -resize '320x400!' -colorspace sRGB PNG24:"$work/photo-320.png"

echo "median of $runs runs; $(convert -version | head -1); pngquant $(pngquant --version)"
echo
echo '| input            |    mklogo | ImageMagick | ratio | mklogo PSNR | ImageMagick PSNR |'
echo '|------------------|-----------|-----------|------|-----------|-----------|'
for source in "$work/photo-6000.jpg" "$work/photo-1920.png" "$work/photo-5120.png" "$work/photo-4096.webp"; do
  compare_on "$source"
done
echo
echo '| 320 x 400 input  |    mklogo |  pngquant | mklogo PSNR | pngquant PSNR | pngquant --speed 1 PSNR |'
echo '|------------------|-----------|-----------|-----------|-----------|-----------|'
palette_on "$work/photo-320.png"
