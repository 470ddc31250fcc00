#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A command line that is not "-s SIZE INPUT OUTPUT", with SIZE from 1 to 4096, is a usage error:
# exit status 2 and a line that says what is wrong, and no thumbnail.
# Usage: usage.sh THUMBNAILER
set -euo pipefail

thumbnailer=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
touch logo.sys
for case in "" "logo.sys out.png" "-s 128 logo.sys" "-s 128 logo.sys out.png extra" \
            "-s 0 logo.sys out.png" "-s 4097 logo.sys out.png" "-s 12px logo.sys out.png" \
            "--bogus -s 128 logo.sys out.png"; do
  read -r -a arguments <<<"$case"
  status=0
  "$thumbnailer" "${arguments[@]}" 2>said || status=$?
  [ "$status" -eq 2 ] || { echo "FAIL: '$case' exited $status"; exit 1; }
  grep -q "^vantrel-thumbnailer: " said || { echo "FAIL: '$case' said: $(cat said)"; exit 1; }
  [ ! -e out.png ] || { echo "FAIL: '$case' wrote a thumbnail"; exit 1; }
done
echo "PASS"
