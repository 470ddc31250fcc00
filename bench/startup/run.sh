#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up figures of vantrel beside a minimal Qt Widgets program, in one virtual X server run.
# Usage: bench/startup/run.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-5}
user_home=$(mktemp -d)
trap 'rm -rf "$user_home"' EXIT
export XDG_DATA_HOME="$user_home/data" XDG_CONFIG_HOME="$user_home/config" TMPDIR="$user_home"
xvfb-run -a -s "-noreset -screen 0 1024x768x24" "$(dirname "$0")/runs.sh" "$build" "$runs"
