#!/usr/bin/env bash
# mklogo beside ImageMagick on the same job: a 6000 x 4000 JPEG and a 1920 x 1080 PNG (photo-like
# pictures made here) become 320 x 400, 256-colour BMPs. Usage: bench/mklogo/compare.sh [BUILD_DIR]
#
# Time: the median wall time of several runs of each command, start-up included.
# Quality: PSNR against one 24-bit reference, the source scaled to 320 x 400 by ImageMagick in
# linear light with Lanczos (the physically right average of the light). Both commands stretch the
# picture to 320 x 400 ("320x400!" and --fit stretch), so the three images share one geometry.
# On the 4:3 screen every stored pixel covers the same 5:3 area, so the PSNR over the 320 x 400
# stored pixels is exactly the area-weighted PSNR of the picture as Windows 95 shows it. A second
# PSNR against a reference scaled in sRGB values (ImageMagick's own way) is printed for
# comparison.
set -euo pipefail

build_dir=$(cd "${1:-$(dirname "$0")/../../build}" && pwd)
mklogo=$build_dir/bin/mklogo
runs=${RUNS:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_photo() {  # WIDTH HEIGHT OUTPUT
  local w=$1 h=$2 out=$3
  convert -seed 1997 -size "${w}x${h}" plasma:skyblue-darkgreen -blur 0x2 \
    \( -size "${w}x${h}" gradient:'#fff8e0'-'#202040' \) -compose multiply -composite \
    -fill 'rgba(255,190,60,0.75)' -draw "circle $((w / 2)),$((h / 2)) $((w / 2)),$((h / 5))" \
    -fill 'rgba(30,40,120,0.6)' -draw "rectangle $((w / 10)),$((h * 6 / 10)) $((w * 4 / 10)),$((h * 9 / 10))" \
    -attenuate 0.4 +noise Gaussian -quality 90 "$out"
}

median_seconds() {  # COMMAND...: runs it $runs times, prints the median wall time
  local times=()
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    times+=("$(( (end - start) / 1000 ))")
  done
  printf '%s\n' "${times[@]}" | sort -n | awk -v n="$runs" 'NR == int((n + 1) / 2) { printf "%.3f", $1 / 1e6 }'
}

psnr() {  # REFERENCE IMAGE
  compare -metric PSNR "$1" "$2" null: 2>&1 | awk '{ printf "%.2f", $1 }'
}

compare_on() {  # SOURCE
  local source=$1 name
  name=$(basename "$source")
  convert "$source" -colorspace RGB -filter Lanczos -resize '320x400!' -colorspace sRGB PNG24:"$work/ref-linear.png"
  convert "$source" -filter Lanczos -resize '320x400!' PNG24:"$work/ref-srgb.png"
  local ours theirs
  ours=$(median_seconds "$mklogo" --fit stretch "$source" "$work/ours.sys")
  theirs=$(median_seconds convert "$source" -resize '320x400!' -colors 256 -type Palette BMP3:"$work/theirs.bmp")
  printf '%-10s  mklogo %6.3f s  PSNR %s dB (sRGB-scaled ref %s dB)   ImageMagick %6.3f s  PSNR %s dB (sRGB-scaled ref %s dB)\n' \
    "$name" "$ours" "$(psnr "$work/ref-linear.png" "bmp:$work/ours.sys")" "$(psnr "$work/ref-srgb.png" "bmp:$work/ours.sys")" \
    "$theirs" "$(psnr "$work/ref-linear.png" "$work/theirs.bmp")" "$(psnr "$work/ref-srgb.png" "$work/theirs.bmp")"
}

make_photo 6000 4000 "$work/photo.jpg"
make_photo 1920 1080 "$work/photo.png"
echo "median of $runs runs; $(convert -version | head -1)"
compare_on "$work/photo.jpg"
compare_on "$work/photo.png"
