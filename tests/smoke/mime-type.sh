#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The package's shared-mime-info entry: a file manager reads the three screens of Windows 95, in
# any letter case, as boot screens, a kind of BMP picture, and other .sys files as before.
# The desktop entry is offered for them and for BMP pictures ("Open with Vantrel 32"), once its
# program is on the PATH.
# Usage: mime-type.sh MIME_XML DESKTOP_ENTRY LOGO_BITMAP PROGRAM_DIR
set -euo pipefail

entry=$1
desktop_entry=$2
logo=$3
export PATH="$4:$PATH"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Only the scratch tree: no user's associations (mimeapps.list) or caches take part.
export HOME="$scratch" XDG_DATA_HOME="$scratch/data" XDG_DATA_DIRS="$scratch/data"
export XDG_CONFIG_HOME="$scratch/config" XDG_CONFIG_DIRS="$scratch/config" XDG_CACHE_HOME="$scratch/cache"
mkdir -p "$scratch/data/mime/packages" "$scratch/files"
cp "$entry" "$scratch/data/mime/packages/vantrel.xml"
cp /usr/share/mime/packages/freedesktop.org.xml "$scratch/data/mime/packages/"
# A scratch database needs no fsync of every file it writes, which took seconds.
PKGSYSTEM_ENABLE_FSYNC=0 update-mime-database "$scratch/data/mime"
grep -qx "image/x-win95-boot-screen image/bmp" "$scratch/data/mime/subclasses" ||
  { echo "FAIL: not a subclass of image/bmp"; exit 1; }

type_of() {
  gio info -a standard::content-type "$1" |
    sed -n 's/^ *standard::content-type: //p'
}
for name in logo.sys logow.sys logos.sys LOGO.SYS Logow.Sys; do
  cp "$logo" "$scratch/files/$name"
  [ "$(type_of "$scratch/files/$name")" = image/x-win95-boot-screen ] ||
    { echo "FAIL: $name is $(type_of "$scratch/files/$name")"; exit 1; }
done
mkdir "$scratch/data/applications"
cp "$desktop_entry" "$scratch/data/applications/"
# As the package's installation triggers it.
update-desktop-database "$scratch/data/applications"
for type in image/x-win95-boot-screen image/bmp image/png; do
  # Read whole: grep -q may stop reading before gio has written all.
  offered=$(gio mime "$type")
  grep -qF "$(basename "$desktop_entry")" <<<"$offered" || { echo "FAIL: not offered for $type: $offered"; exit 1; }
done
printf 'DEVICE=HIMEM.SYS\r\n' >"$scratch/files/config.sys"
[ "$(type_of "$scratch/files/config.sys")" != image/x-win95-boot-screen ] ||
  { echo "FAIL: config.sys is a boot screen"; exit 1; }
echo "PASS"
