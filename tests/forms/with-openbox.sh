#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a program under openbox once it has taken the screen and started to answer its clients
# (run inside tests/support/x-server.sh). openbox claims the screen before it loads its theme and
# runs its startup command only when it is about to take requests.
# Usage: with-openbox.sh OPENBOX PROGRAM [ARGUMENT ...]
set -euo pipefail

scratch=$(mktemp -d)
"$1" --sm-disable --startup "touch $scratch/ready" &
wm=$!
trap 'kill "$wm" 2>/dev/null || true; rm -rf "$scratch"' EXIT
shift
until [ -e "$scratch/ready" ]; do
  kill -0 "$wm" 2>/dev/null || { echo "FAIL: openbox ended before it took the screen"; exit 1; }
  sleep 0.05
done
"$@"
