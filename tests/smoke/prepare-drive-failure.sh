#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A preparation of the sandbox drive C: that fails part way leaves nothing behind, so that the next
# start prepares the whole drive rather than keeping half of one.
# Usage: prepare-drive-failure.sh PREPARE_DRIVE DATA_DIR PROGRAM_DIR
set -euo pipefail

prepare=$1
data=$2
programs=$3
user_home=$(mktemp -d)
trap 'rm -rf "$user_home"' EXIT
export XDG_DATA_HOME="$user_home/data"
incomplete="$user_home/incomplete"
cp -r "$data" "$incomplete"
rm "$incomplete/readme.txt"

if "$prepare" "$incomplete" "$programs" 2>/dev/null; then
  echo "FAIL: prepared a drive without readme.txt"; exit 1
fi
left=$(ls -A "$XDG_DATA_HOME/vantrel")
[ -z "$left" ] || { echo "FAIL: left behind: $left"; exit 1; }

"$prepare" "$data" "$programs"
[ -f "$XDG_DATA_HOME/vantrel/drive_c/vantrel/readme.txt" ] || { echo "FAIL: no readme.txt"; exit 1; }
echo "PASS"
