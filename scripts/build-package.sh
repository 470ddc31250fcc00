#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building the Debian package needs, then builds it as Debian builds its packages:
# the flags of dpkg-buildflags with all of its hardening, only the programs, reproducibly, in
# build-package/. Prints the package's path.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing_packages "${build_packages[@]}" "${package_packages[@]}"
build_debian_package
