#!/usr/bin/env bash
# Inside a virtual X server: runs a program long enough to pass the splash, then saves a
# screenshot of the screen. Usage: screenshot-session.sh PROGRAM SCREENSHOT
set -euo pipefail
"$1" &
program=$!
sleep 7
import -window root "$2"
kill "$program"
wait "$program" || true
