#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Inside a virtual X server, as a new user with the sandbox drive C: (see screenshot-home.sh):
# drives the programs of BUILD_DIR with xdotool and saves the screenshots in DOCS_DIR.
# Usage: screenshot-tour.sh BUILD_DIR DOCS_DIR
set -euo pipefail

build_dir=$1
docs=$2
project_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
pids=()
stop_all() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap stop_all EXIT
export QT_QPA_PLATFORM=xcb
mkdir -p "$docs"

start() {
  "$@" >/dev/null 2>&1 &
  pids+=($!)
}

window() {
  local title=$1 tries=200 id
  until id=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -1) && [ -n "$id" ]; do
    tries=$((tries - 1))
    if [ "$tries" -eq 0 ]; then echo "No window \"$title\"" >&2; exit 1; fi
    sleep 0.05
  done
  echo "$id"
}

# Keys go to the window that has the focus, after its handlers have settled.
press() {
  xdotool windowactivate --sync "$1"
  sleep 0.3
  shift
  xdotool "$@"
  sleep 1
}

# The screen without the black desktop around the windows.
shot() {
  sleep 0.5
  import -window root -trim +repage "$docs/$1"
  echo "Saved $docs/$1"
}

start openbox
sleep 1
"$project_root/scripts/prepare-drive.sh" "$build_dir/share/vantrel" "$build_dir/bin" >/dev/null
picture="$XDG_DATA_HOME/vantrel/drive_c/vantrel/97st.bmp"
mkdir -p "$HOME/Pictures"
photo="$HOME/Pictures/photo.jpg"
"$project_root/scripts/screenshot-logo.sh" "$build_dir" "$docs" "$photo"

start "$build_dir/bin/vantrel"
press "$(window '^Message$')" key Return
press "$(window '^Configuration$')" key Return
main=$(window '^Zephalon Vantrel 32-bit$')
press "$main" key alt+f o
press "$(window '^Open$')" type --delay 10 "$picture"
xdotool key Return
sleep 1
shot main-window.png

press "$main" key alt+t p
maker=$(window '^Make Logo From Picture$')
# The picture field starts with the main window's selection.
press "$maker" key alt+p ctrl+a
xdotool type --delay 10 "$photo"
xdotool key Return
press "$maker" key alt+a
sleep 1
import -frame -window "$maker" "$docs/logo-maker.png"
echo "Saved $docs/logo-maker.png"
press "$maker" key alt+c

press "$main" key alt+a
maker=$(window '^Animatation Maker$')
press "$maker" key alt+t
viewer=$(window 'Click Image to Close$')
xdotool windowmove "$viewer" 20 120 windowmove "$maker" 590 180 windowminimize "$main"
shot animation-maker.png
kill "${pids[1]}"

(cd "$build_dir/medium" && exec ./install) >/dev/null 2>&1 &
pids+=($!)
window '^Vantrel 32 Setup$' >/dev/null
sleep 1
import -window root "$docs/installer-destination.png"
echo "Saved $docs/installer-destination.png"
