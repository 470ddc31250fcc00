#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a program in a virtual X server of its own. The server picks a free display itself
# (-displayfd), so that tests running side by side never race for one, as xvfb-run -a can, and
# it names the display once it takes connections.
# Usage: x-server.sh XVFB PROGRAM [ARGUMENT ...]
set -euo pipefail

xvfb_program=$1
shift
scratch=$(mktemp -d)
servers=()
stop_servers() {
  for server in "${servers[@]}"; do kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap stop_servers EXIT

# Starts a server and sets `display` and `log`; fails when the server ends without a display.
start_server() {
  local attempt=$1
  log="$scratch/xvfb-$attempt.log"
  mkfifo "$scratch/display-$attempt"
  "$xvfb_program" -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display-$attempt" \
    2>"$log" &
  servers+=($!)
  # Blocks until the server writes its display, or ends without one.
  read -r display <"$scratch/display-$attempt"
}

# Under a heavy load a server has been seen to name its display and then refuse every client.
# It is kept running, so that its display is not handed out again, and another one is started.
for attempt in 1 2 3; do
  if ! start_server "$attempt"; then
    echo "FAIL: Xvfb did not start"
    cat "$log"
    exit 1
  fi
  if xdpyinfo -display ":$display" >/dev/null 2>&1; then break; fi
  echo "x-server.sh: Xvfb on :$display answers no client; starting another" >&2
  cat "$log" >&2
done
export DISPLAY=":$display"
status=0
"$@" || status=$?
# A program that could not reach the server leaves the reason in the server's own words.
if [ "$status" -ne 0 ]; then
  echo "--- Xvfb on :$display:"
  cat "$log"
fi
exit "$status"
