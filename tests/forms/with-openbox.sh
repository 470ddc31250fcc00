#!/usr/bin/env bash
# Runs a program in a virtual X server of its own, under openbox once it has taken the screen. The
# server picks a free display itself (-displayfd), so that tests running side by side never race
# for one, as xvfb-run -a can.
# Usage: with-openbox.sh XVFB OPENBOX PROGRAM [ARGUMENT ...]
set -euo pipefail

xvfb_program=$1 openbox_program=$2
shift 2
scratch=$(mktemp -d)
xvfb='' wm=''
trap 'kill $wm $xvfb 2>/dev/null || true; rm -rf "$scratch"' EXIT

wait_until() {
  local tries=400
  until "$@"; do
    tries=$((tries - 1))
    if [ "$tries" -eq 0 ]; then echo "FAIL: timed out waiting for: $*"; exit 1; fi
    sleep 0.05
  done
}

"$xvfb_program" -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" \
  2>"$scratch/xvfb.log" &
xvfb=$!
wait_until test -s "$scratch/display"
export DISPLAY=":$(cat "$scratch/display")"

"$openbox_program" --sm-disable &
wm=$!
wait_until eval 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"'
"$@"
