#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Prepares the sandbox C: drive when drive C: is not mapped yet and the sandbox does not exist:
# what a Windows 95 machine with Vantrel 32 installed holds, so every command of the main window
# works. DATA_DIR holds the standard screens, the samples, the help file and the readme
# (build/share/vantrel, or share/vantrel where the package put it); PROGRAM_DIR holds vantrel and
# comdlg32.ocx. The sandbox appears whole or not at all. A sandbox prepared before gets the
# program and its dialog module of PROGRAM_DIR when they differ (after an upgrade of the package);
# the user's screens and settings stay as they are. It says on standard error what it prepared or
# updated, and nothing when there was nothing to do.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "Usage: $(basename "$0") DATA_DIR PROGRAM_DIR" >&2
  echo "Prepares the sandbox drive C: of Vantrel 32 from DATA_DIR (the standard screens, the samples," >&2
  echo "the help file and the readme) and PROGRAM_DIR (vantrel and comdlg32.ocx)." >&2
  exit 2
fi
data=$1
programs=$2
data_home=${XDG_DATA_HOME:-$HOME/.local/share}
mapping="$data_home/vantrel/dosdevices/c:"
sandbox="$data_home/vantrel/drive_c"

[ ! -e "$mapping" ] || exit 0
# Replaces FILE by a copy of SOURCE in one step unless they are the same already.
refresh() {
  local source=$1 file=$2 mode=$3
  cmp -s "$source" "$file" && return 0
  local staged
  staged=$(mktemp "$file.partial.XXXXXX")
  install -m "$mode" "$source" "$staged" && mv -f "$staged" "$file" || { rm -f "$staged"; return 1; }
  echo "Updated $file." >&2
}

if [ -d "$sandbox" ]; then
  if [ -d "$sandbox/vantrel" ]; then
    refresh "$programs/vantrel" "$sandbox/vantrel/vantrel.exe" 755
    refresh "$programs/comdlg32.ocx" "$sandbox/vantrel/comdlg32.ocx" 644
  fi
  exit 0
fi

mkdir -p "$data_home/vantrel"
staging=$(mktemp -d "$sandbox.partial.XXXXXX")
trap 'rm -rf "$staging"' EXIT
chmod "$(umask -S)" "$staging"
mkdir "$staging/windows" "$staging/vantrel"
install -m 644 "$data/logow.sys" "$data/logos.sys" "$staging/windows/"
install -m 644 "$data/logow.sys" "$data/logos.sys" "$data/newoff.bmp" "$data/97st.bmp" \
  "$data/vantrel.hlp" "$data/readme.txt" "$programs/comdlg32.ocx" "$staging/vantrel/"
install -m 755 "$programs/vantrel" "$staging/vantrel/vantrel.exe"
mv -T "$staging" "$sandbox"
trap - EXIT
echo "Prepared the sandbox drive C: in $sandbox." >&2
