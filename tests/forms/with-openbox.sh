#!/usr/bin/env bash
# Runs a program under openbox once it has taken the screen (run inside tests/support/x-server.sh).
# Usage: with-openbox.sh OPENBOX PROGRAM [ARGUMENT ...]
set -euo pipefail

"$1" --sm-disable &
wm=$!
trap 'kill "$wm" 2>/dev/null || true' EXIT
shift
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
  kill -0 "$wm" 2>/dev/null || { echo "FAIL: openbox ended before it took the screen"; exit 1; }
  sleep 0.05
done
"$@"
