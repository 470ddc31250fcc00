#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A photo-like picture made here, the same for a given size on every run: gradients under noise,
# a disc and a translucent block. Usage: make-photo.sh WIDTH HEIGHT OUTPUT (the extension gives
# the format).
set -euo pipefail
w=$1 h=$2 out=$3
convert -seed 1997 -size "${w}x${h}" plasma:skyblue-darkgreen -blur 0x2 \
  \( -size "${w}x${h}" gradient:'#fff8e0'-'#202040' \) -compose multiply -composite \
  -fill 'rgba(255,190,60,0.75)' -draw "circle $((w / 2)),$((h / 2)) $((w / 2)),$((h / 5))" \
  -fill 'rgba(30,40,120,0.6)' -draw "rectangle $((w / 10)),$((h * 6 / 10)) $((w * 4 / 10)),$((h * 9 / 10))" \
  -attenuate 0.4 +noise Gaussian -quality 90 "$out"
