#!/usr/bin/env bash
# Start-up figures of vantrel beside a minimal Qt Widgets program, in one virtual X server run.
# Usage: bench/startup/run.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-5}
user_home=$(mktemp -d)
trap 'rm -rf "$user_home"' EXIT
export XDG_DATA_HOME="$user_home/data" XDG_CONFIG_HOME="$user_home/config" TMPDIR="$user_home"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  for run in $(seq "$2"); do
    "$1/bench/startup_probe" 6 "Minimal" "$1/bench/minimal_window"
    "$1/bench/startup_probe" 6 "Vantrel 95" "$1/bin/vantrel"
  done
' _ "$build" "$runs"
