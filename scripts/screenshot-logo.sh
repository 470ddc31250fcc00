#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes docs/logo-before-after.png: a 16:9 photo-like picture (made here) beside the logo that
# mklogo makes of it, shown as the 4:3 screen shows it. It also leaves the photo as PHOTO, for the
# logo maker's screenshot. Usage: screenshot-logo.sh BUILD_DIR DOCS_DIR PHOTO
set -euo pipefail

build_dir=$1
docs=$2
photo=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The picture of bench/mklogo/compare.sh, at 1600 x 900.
"$(dirname "$0")/../bench/mklogo/make-photo.sh" 1600 900 "$photo"
"$build_dir/bin/mklogo" --animate 236 "$photo" "$work/logo.sys"

label() {  # TEXT PICTURE OUTPUT
  convert "$2" -background '#c0c0c0' -font Liberation-Sans -pointsize 13 -fill black \
    -gravity north -splice 0x28 -annotate +0+7 "$1" "$3"
}
convert "$photo" -resize 320x180 "$work/before.png"
convert "bmp:$work/logo.sys" -resize '320x240!' "$work/after.png"
label "Before: a 16:9 photo, 1600 x 900" "$work/before.png" "$work/before-labelled.png"
label "After: mklogo --animate 236, shown at 4:3" "$work/after.png" "$work/after-labelled.png"
convert -background '#c0c0c0' -gravity south "$work/before-labelled.png" -size 8x1 xc:'#c0c0c0' \
  "$work/after-labelled.png" +append -bordercolor '#c0c0c0' -border 4 "$docs/logo-before-after.png"
echo "Saved $docs/logo-before-after.png"
