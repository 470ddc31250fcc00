#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A sandbox drive C: prepared by an older version gets the program and its dialog module of the
# newer one at the next start; what the user changed on the drive stays.
# Usage: prepare-drive-upgrade.sh PREPARE_DRIVE DATA_DIR PROGRAM_DIR
set -euo pipefail

prepare=$1
data=$2
programs=$3
user_home=$(mktemp -d)
trap 'rm -rf "$user_home"' EXIT
export XDG_DATA_HOME="$user_home/data"
sandbox="$XDG_DATA_HOME/vantrel/drive_c"

older="$user_home/older"
mkdir "$older"
echo "vantrel of the older version" >"$older/vantrel"
echo "comdlg32.ocx of the older version" >"$older/comdlg32.ocx"
"$prepare" "$data" "$older" >/dev/null
cmp -s "$older/vantrel" "$sandbox/vantrel/vantrel.exe" || { echo "FAIL: not prepared"; exit 1; }
echo "the user's own startup screen" >"$sandbox/logo.sys"
echo "changed by the user" >"$sandbox/windows/logow.sys"

"$prepare" "$data" "$programs" >/dev/null
cmp "$programs/vantrel" "$sandbox/vantrel/vantrel.exe"
cmp "$programs/comdlg32.ocx" "$sandbox/vantrel/comdlg32.ocx"
[ -x "$sandbox/vantrel/vantrel.exe" ] || { echo "FAIL: vantrel.exe lost its execute bit"; exit 1; }
grep -q "the user's own" "$sandbox/logo.sys" || { echo "FAIL: the user's screen was replaced"; exit 1; }
grep -q "changed by the user" "$sandbox/windows/logow.sys" || { echo "FAIL: logow.sys was reset"; exit 1; }
left=$(find "$sandbox" -name '*.partial.*')
[ -z "$left" ] || { echo "FAIL: left behind: $left"; exit 1; }

touch -d @1 "$sandbox/vantrel/vantrel.exe"
"$prepare" "$data" "$programs" >/dev/null
[ "$(stat -c %Y "$sandbox/vantrel/vantrel.exe")" = 1 ] || { echo "FAIL: an up-to-date copy was written again"; exit 1; }
echo "PASS"
