#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The README's two commands in a new user's order: scripts/start.sh (without a display, so in a
# virtual X server, with its sandbox drive C: in a scratch XDG_DATA_HOME), then scripts/test.sh,
# which builds only what the tests add: no object of start.sh's build is compiled again.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
objects() {
  find "$build_dir" -name '*.o' -printf '%p %T@\n' | sort
}
env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
  "$project_root/scripts/start.sh"
objects >"$scratch/started"
"$project_root/scripts/test.sh"
rebuilt=$(objects | comm -23 "$scratch/started" -)
if [ -n "$rebuilt" ]; then
  echo "FAIL: test.sh compiled again $(wc -l <<<"$rebuilt") of start.sh's objects, such as"
  head -3 <<<"$rebuilt"
  exit 1
fi
