#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything and makes every picture in docs/: the main window with a picture selected,
# the logo maker and a photo before and after mklogo, the animation maker beside its test viewer,
# and the installer's destination window. They are taken in a virtual X server with openbox as the
# window manager, for a new user whose home is /home/user (see screenshot-home.sh).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing_packages "${every_package[@]}"
build_everything
xvfb-run -a -s "-noreset -screen 0 1024x768x24" \
  unshare --mount --map-root-user "$project_root/scripts/screenshot-home.sh" "$project_root" \
  "$project_root/scripts/screenshot-tour.sh" "$build_dir" "$project_root/docs"
echo "Screenshots in $project_root/docs"
