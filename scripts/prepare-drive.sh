#!/usr/bin/env bash
# Prepares the sandbox C: drive when drive C: is not mapped yet and the sandbox does not exist:
# what a Windows 95 machine with Vantrel 32 installed holds, so every command of the main window
# works. Usage: prepare-drive.sh BUILD_DIR
set -euo pipefail

build_dir=$1
project_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
data_home=${XDG_DATA_HOME:-$HOME/.local/share}
mapping="$data_home/vantrel/dosdevices/c:"
sandbox="$data_home/vantrel/drive_c"

if [ -e "$mapping" ]; then
  echo "Drive C: is mapped to $(readlink -f "$mapping")."
  exit 0
fi
if [ -d "$sandbox" ]; then
  echo "Sandbox drive C: is $sandbox."
  exit 0
fi

artwork="$build_dir/artwork"
texts="$project_root/vantrel/resources/text"
mkdir -p "$sandbox/windows" "$sandbox/vantrel"
install -m 644 "$artwork/logow.sys" "$artwork/logos.sys" "$sandbox/windows/"
install -m 644 "$artwork/logow.sys" "$artwork/logos.sys" "$artwork/newoff.bmp" "$artwork/97st.bmp" \
  "$texts/vantrel.hlp" "$texts/readme.txt" "$build_dir/bin/comdlg32.ocx" "$sandbox/vantrel/"
install -m 755 "$build_dir/bin/vantrel" "$sandbox/vantrel/vantrel.exe"
echo "Prepared the sandbox drive C: in $sandbox."
