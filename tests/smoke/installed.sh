#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installed program started as from the menu or a file manager, by its desktop entries'
# commands, in three cases:
#   new-user        a user whose drive C: is not mapped gets the sandbox drive C: prepared from
#                   PREFIX/share/vantrel and sees the program's windows in turn;
#   mapped-drive    a user whose C: is mapped keeps the mapping and gets no sandbox;
#   opened-picture  a picture opened with the program from a file manager opens in the logo maker.
# Each case starts the program once and waits out its splash; they share nothing, so CTest runs
# them side by side, each in an X server of its own.
# Usage: installed.sh PREFIX [CASE ...]   (run inside tests/support/x-server.sh; every case when
# none is named; CI runs it on the package installed in /usr)
set -euo pipefail

prefix=$1
shift
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(new-user mapped-drive opened-picture)
user_home=$(mktemp -d)
pid=
trap 'stop_program; rm -rf "$user_home"' EXIT
export QT_QPA_PLATFORM=xcb

source "$(dirname "${BASH_SOURCE[0]}")/windows.sh"

stop_program() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  pid=
}

# The entries' commands have no quoting, so they split on blanks; the field code %f of the one
# that a file manager offers is the file opened with it.
entries="$prefix/share/applications"
read -r -a menu_command < <(sed -n 's/^Exec=//p' "$entries/example.zephalon.Vantrel32.desktop")
read -r -a open_with_command < <(sed -n 's/^Exec=//p' "$entries/zephalon-vantrel32-open-with.desktop")

# Usage: start_as_user USER [FILE]   (from the menu, or opened with FILE)
start_as_user() {
  export XDG_DATA_HOME="$user_home/$1/data" XDG_CONFIG_HOME="$user_home/$1/config" TMPDIR="$user_home"
  mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
  local command=() entry_command=("${menu_command[@]}")
  [ $# -eq 1 ] || entry_command=("${open_with_command[@]}")
  for field in "${entry_command[@]}"; do
    if [ "$field" = "%f" ]; then command+=("${@:2}"); else command+=("$field"); fi
  done
  PATH="$prefix/bin:$PATH" "${command[@]}" &
  pid=$!
}

same() {
  cmp -s "$1" "$2" || { echo "FAIL: $2 is not a copy of $1"; exit 1; }
}

new_user() {
  start_as_user new
  wait_in_turn "Vantrel 95" "Zephalon Vantrel 32-bit" "Message"
  stop_program
  local sandbox="$XDG_DATA_HOME/vantrel/drive_c" data="$prefix/share/vantrel" name
  for name in logow.sys logos.sys; do same "$data/$name" "$sandbox/windows/$name"; done
  for name in logow.sys logos.sys newoff.bmp 97st.bmp vantrel.hlp readme.txt; do
    same "$data/$name" "$sandbox/vantrel/$name"
  done
  same "$prefix/libexec/vantrel/vantrel" "$sandbox/vantrel/vantrel.exe"
  same "$prefix/libexec/vantrel/comdlg32.ocx" "$sandbox/vantrel/comdlg32.ocx"
  [ ! -e "$sandbox/logo.sys" ] || { echo "FAIL: the sandbox has a startup screen"; exit 1; }
  echo "prepared: $sandbox"
}

mapped_drive() {
  local mapped="$user_home/win95"
  mkdir -p "$mapped" "$user_home/mapped/data/vantrel/dosdevices"
  ln -s "$mapped" "$user_home/mapped/data/vantrel/dosdevices/c:"
  start_as_user mapped
  wait_for "Zephalon Vantrel 32-bit"
  stop_program
  [ ! -e "$XDG_DATA_HOME/vantrel/drive_c" ] || { echo "FAIL: a sandbox beside the mapped C:"; exit 1; }
  [ -z "$(ls -A "$mapped")" ] || { echo "FAIL: the mapped C: was changed"; exit 1; }
}

opened_picture() {
  local photo="$user_home/holiday photo.png"
  convert -size 64x48 xc:teal "$photo"
  start_as_user opening "$photo"
  wait_in_turn "Vantrel 95" "Zephalon Vantrel 32-bit" "Make Logo From Picture"
  stop_program
}

for case in "${cases[@]}"; do
  case $case in
    new-user | mapped-drive | opened-picture) "${case//-/_}" ;;
    *) echo "installed.sh: no case $case"; exit 2 ;;
  esac
done
echo "PASS"
