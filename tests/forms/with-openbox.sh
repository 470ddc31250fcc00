#!/usr/bin/env bash
# Runs a program under openbox in the current X server (run inside xvfb-run) once the window
# manager has taken the screen.
# Usage: with-openbox.sh OPENBOX PROGRAM [ARGUMENT ...]
set -euo pipefail

"$1" --sm-disable &
wm=$!
trap 'kill "$wm" 2>/dev/null || true' EXIT
tries=200
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
  tries=$((tries - 1))
  if [ "$tries" -eq 0 ]; then echo "FAIL: openbox did not start"; exit 1; fi
  sleep 0.05
done
shift
"$@"
