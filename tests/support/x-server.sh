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
log="$scratch/xvfb.log"
server=
stop_server() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap stop_server EXIT

# An X server resets when its last client leaves, and drops a client that connects meanwhile:
# a test's window query that ends before the program has connected must not cost the program its
# display (-noreset).
mkfifo "$scratch/display"
"$xvfb_program" -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" \
  2>"$log" &
server=$!
# Blocks until the server writes its display, or ends without one.
if ! read -r display <"$scratch/display"; then
  echo "FAIL: Xvfb did not start"
  cat "$log"
  exit 1
fi
export DISPLAY=":$display"
# Qt's accessibility asks for the session bus; without one, libdbus starts dbus-launch, whose bus
# daemon outlives the test. An address where no bus listens makes it go without.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && [ ! -S "${XDG_RUNTIME_DIR:-/nonexistent}/bus" ]; then
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-session-bus"
fi
status=0
"$@" || status=$?
# A program that could not reach the server leaves the reason in the server's own words.
if [ "$status" -ne 0 ]; then
  echo "--- Xvfb on :$display:"
  cat "$log"
fi
exit "$status"
