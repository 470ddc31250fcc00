#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets everything up and runs every test.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing_packages "${every_package[@]}"
build_everything -DBUILD_TESTING=ON
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" --timeout 600 --output-junit "$test_report"
