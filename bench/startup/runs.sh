#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Inside a virtual X server: alternates the minimal program and vantrel RUNS times.
# Usage: runs.sh BUILD_DIR RUNS
set -euo pipefail
for run in $(seq "$2"); do
  "$1/bench/startup_probe" 6 "Minimal" "$1/bench/minimal_window"
  "$1/bench/startup_probe" 6 "Vantrel 95" "$1/bin/vantrel"
done
