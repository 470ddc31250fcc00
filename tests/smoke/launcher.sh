#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installed launcher and the drive preparation behind it: asked for its help or version, the
# program prints only that, on standard output, even where no sandbox could be made; a start says
# on standard error what it prepared, and nothing once there is nothing to do.
# Usage: launcher.sh PREFIX
set -euo pipefail

prefix=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME="$scratch/config"
fail() { echo "FAIL: $*"; exit 1; }

# No folder can be made under a regular file, not even by root.
touch "$scratch/file"
for option in --help -h --version -v; do
  XDG_DATA_HOME="$scratch/file/data" "$prefix/bin/vantrel" "$option" >"$scratch/out" 2>"$scratch/err" ||
    fail "vantrel $option exited $?: $(cat "$scratch/err")"
  "$prefix/libexec/vantrel/vantrel" "$option" >"$scratch/own"
  cmp -s "$scratch/own" "$scratch/out" || fail "vantrel $option printed: $(cat "$scratch/out")"
  [ ! -s "$scratch/err" ] || fail "vantrel $option said on standard error: $(cat "$scratch/err")"
done

# Usage: prepare DATA_HOME; the standard output and error in $scratch/out and $scratch/err.
prepare() {
  XDG_DATA_HOME=$1 "$prefix/libexec/vantrel/prepare-drive" "$prefix/share/vantrel" \
    "$prefix/libexec/vantrel" >"$scratch/out" 2>"$scratch/err"
}
said() {
  [ ! -s "$scratch/out" ] || fail "$1: standard output: $(cat "$scratch/out")"
  [ "$(cat "$scratch/err")" = "$2" ] || fail "$1: standard error: $(cat "$scratch/err")"
}
prepare "$scratch/new"
said "first start" "Prepared the sandbox drive C: in $scratch/new/vantrel/drive_c."
prepare "$scratch/new"
said "next start" ""
mkdir -p "$scratch/mapped/vantrel/dosdevices"
ln -s "$scratch" "$scratch/mapped/vantrel/dosdevices/c:"
prepare "$scratch/mapped"
said "mapped drive" ""
echo "PASS"
