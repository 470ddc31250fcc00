#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts a real program in a real X server and waits for its windows to appear in turn.
# Usage: smoke.sh PROGRAM "window title" ["window title" ...]   (run inside tests/support/x-server.sh)
set -euo pipefail

program=$1
shift
user_home=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$user_home"' EXIT
# The real X server, whatever platform the caller's environment names.
export QT_QPA_PLATFORM=xcb
export XDG_DATA_HOME="$user_home/data" XDG_CONFIG_HOME="$user_home/config" TMPDIR="$user_home"
mkdir -p "$XDG_DATA_HOME/vantrel/drive_c"

source "$(dirname "${BASH_SOURCE[0]}")/windows.sh"

"$program" &
pid=$!
wait_in_turn "$@"
echo "PASS"
