#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Inside a virtual X server with a window manager: runs a program until its first window after the
# splash (the first-run message) is on the screen, then saves a screenshot of the screen.
# Usage: screenshot-session.sh PROGRAM SCREENSHOT
set -euo pipefail
"$1" &
program=$!
trap 'kill "$program" 2>/dev/null || true' EXIT
xdotool search --sync --onlyvisible --name '^Message$' >/dev/null
# The window manager's frame and the first paint follow the map.
sleep 1
import -window root "$2"
