#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs COMMAND as a new user whose home is /home/user, so that the screenshots show a plain home
# path: inside a mount namespace of its own (unshare --mount --map-root-user), /home is an empty
# tmpfs and the project is reached at /mnt/project, wherever its clone lies (under /home, too).
# COMMAND and its arguments are paths inside the project, as PROJECT/...
# Usage: unshare --mount --map-root-user screenshot-home.sh PROJECT_ROOT COMMAND [ARGUMENT ...]
set -euo pipefail

project_root=$1
shift
mount --make-rprivate /
mount -t tmpfs -o mode=755 vantrel-project /mnt
mkdir /mnt/project
mount --bind "$project_root" /mnt/project
mount -t tmpfs -o mode=755 vantrel-home /home
mkdir -p /home/user/.config /home/user/tmp
export HOME=/home/user XDG_DATA_HOME=/home/user/.local/share XDG_CONFIG_HOME=/home/user/.config
export TMPDIR=/home/user/tmp
arguments=()
for argument in "$@"; do arguments+=("${argument/#$project_root//mnt/project}"); done
exec "${arguments[@]}"
