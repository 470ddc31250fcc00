#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets everything up and starts Vantrel 32 on the sandbox C: drive. Without a display it runs the
# program in a virtual X server under openbox until the first window after the splash is up, and
# saves a screenshot.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing_packages "${build_packages[@]}" "${run_packages[@]}"
# Without the tests' tools, a first configure leaves the tests out; test.sh adds them to the same
# build, which keeps everything else.
testing=()
[ -f "$build_dir/CMakeCache.txt" ] || testing=(-DBUILD_TESTING=OFF)
build_everything "${testing[@]}"
"$project_root/scripts/prepare-drive.sh" "$build_dir/share/vantrel" "$build_dir/bin"

if [ -n "${DISPLAY:-}" ]; then
  exec "$build_dir/bin/vantrel"
fi

screenshot="$build_dir/screenshots/vantrel.png"
mkdir -p "$(dirname "$screenshot")"
echo "No display: running vantrel in a virtual X server until its first window after the splash."
xvfb-run -a -s "-screen 0 1024x768x24" \
  "$project_root/tests/forms/with-openbox.sh" openbox \
  "$project_root/scripts/screenshot-session.sh" "$build_dir/bin/vantrel" "$screenshot"
echo "Screenshot of the main window: $screenshot"
