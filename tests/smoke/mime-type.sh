#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The package's shared-mime-info entry: a file manager reads the three screens of Windows 95, in
# any letter case, as boot screens, a kind of BMP picture, and other .sys files as before.
# With the package's desktop entries installed beside a picture viewer and no default chosen
# (no mimeapps.list anywhere), Vantrel 32 opens the screens, is offered once ("Open with Vantrel
# 32") for them and for pictures, and the viewer stays the pictures' default, for GLib's file
# managers and for xdg-open alike.
# Usage: mime-type.sh MIME_XML LOGO_BITMAP PROGRAM_DIR DESKTOP_ENTRY...
set -euo pipefail

entry=$1
logo=$2
export PATH="$3:$PATH"
shift 3
desktop_entries=("$@")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Only the scratch tree: no user's associations (mimeapps.list) or caches take part.
export HOME="$scratch" XDG_DATA_HOME="$scratch/data" XDG_DATA_DIRS="$scratch/data"
export XDG_CONFIG_HOME="$scratch/config" XDG_CONFIG_DIRS="$scratch/config" XDG_CACHE_HOME="$scratch/cache"
# No desktop of its own: xdg-mime answers as on LXQt, from the desktop entries alone.
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID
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
cp "${desktop_entries[@]}" "$scratch/data/applications/"
cat >"$scratch/data/applications/viewer.desktop" <<'ENTRY'
[Desktop Entry]
Type=Application
Name=Picture Viewer
Exec=true %f
MimeType=image/bmp;image/png;image/jpeg;image/gif;image/webp;image/tiff;image/svg+xml;
ENTRY
# As the package's installation triggers it.
update-desktop-database "$scratch/data/applications"
default_of() {
  gio mime "$1" | sed -n 's/^Default application for .*: //p'
}
vantrel_offered() {
  gio mime "$1" | sed -n '/^Registered applications:/,/^Recommended/p' |
    grep -cFf <(for desktop_entry in "${desktop_entries[@]}"; do basename "$desktop_entry"; done) || true
}
expect_default() {
  local type=$1 wanted=$2 found
  for found in "$(default_of "$type")" "$(xdg-mime query default "$type")"; do
    [ "$found" = "$wanted" ] || { echo "FAIL: the default for $type is $found, not $wanted"; exit 1; }
  done
  [ "$(vantrel_offered "$type")" = 1 ] ||
    { echo "FAIL: Vantrel 32 offered $(vantrel_offered "$type") times for $type"; exit 1; }
}
screens_entry=$(grep -l "^MimeType=.*image/x-win95-boot-screen;" "${desktop_entries[@]}")
expect_default image/x-win95-boot-screen "$(basename "$screens_entry")"
for type in image/bmp image/png image/jpeg image/svg+xml; do
  expect_default "$type" viewer.desktop
done
printf 'DEVICE=HIMEM.SYS\r\n' >"$scratch/files/config.sys"
[ "$(type_of "$scratch/files/config.sys")" != image/x-win95-boot-screen ] ||
  { echo "FAIL: config.sys is a boot screen"; exit 1; }
echo "PASS"
