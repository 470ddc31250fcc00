#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The thumbnailer as a file manager runs it, by the Exec line of its entry: a screen made here by
# mklogo from four coloured quarters comes out as a PNG of the asked width at 4:3, each quarter
# where the screen shows it; what is no picture fails with its name and leaves no thumbnail.
# Usage: thumbnail.sh THUMBNAILER_ENTRY PROGRAM_DIR
set -euo pipefail

entry=$1
export PATH="$2:$PATH"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Usage: thumbnail SIZE INPUT OUTPUT; the entry's command has no quoting, so it splits on blanks.
thumbnail() {
  local command=() field
  read -r -a fields < <(sed -n 's/^Exec=//p' "$entry")
  for field in "${fields[@]}"; do
    case $field in
      %s) command+=("$1") ;;
      %i) command+=("$2") ;;
      %o) command+=("$3") ;;
      *) command+=("$field") ;;
    esac
  done
  "${command[@]}"
}

cd "$scratch"
convert \( -size 320x240 xc:red -size 320x240 xc:blue +append \) \
  \( -size 320x240 xc:yellow -size 320x240 xc:lime +append \) -append quarters.png
mklogo --fit stretch --no-dither quarters.png logo.sys

for case in "128 96" "256 192" "100 75" "1 1"; do
  read -r width height <<<"$case"
  thumbnail "$width" "$scratch/logo.sys" "$scratch/$width.png"
  [ "$(identify -format '%m %wx%h' "$width.png")" = "PNG ${width}x$height" ] ||
    fail "-s $width gave $(identify -format '%m %wx%h' "$width.png")"
done
# The quarters' middles: the screen's pixels are drawn 5:3 wider than tall, as it shows them.
for quarter in "32,24 FF0000" "96,24 0000FF" "32,72 FFFF00" "96,72 00FF00"; do
  read -r at colour <<<"$quarter"
  [ "$(convert 128.png -format "%[hex:p{$at}]" info:)" = "${colour}FF" ] ||
    fail "at $at: $(convert 128.png -format "%[hex:p{$at}]" info:), not $colour"
done

# Read as a file of this computer, not drive C:, whatever its name.
cp logo.sys "c:logo.sys"
thumbnail 128 "c:logo.sys" named.png
cmp -s 128.png named.png || fail "c:logo.sys was not read from the folder"

printf 'DEVICE=HIMEM.SYS\r\n' >logos.sys
if thumbnail 128 "$scratch/logos.sys" "$scratch/failed.png" 2>"$scratch/said"; then
  fail "a text file gave a thumbnail"
fi
grep -qF "$scratch/logos.sys" "$scratch/said" || fail "the failure does not name the file: $(cat "$scratch/said")"
[ ! -e failed.png ] || fail "a failed thumbnail was left behind"
echo "PASS"
