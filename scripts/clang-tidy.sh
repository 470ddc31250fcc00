#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# clang-tidy with the checks of .clang-tidy over the project's own sources, as build/ compiles
# them (after scripts/test.sh, nothing is left to build), one file per processor at a time.
# Fails on any finding.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing_packages "${every_package[@]}" "${tidy_packages[@]}"
# Builds what is not built yet: the files that include generated sources (moc) need them. Only
# the build's failures are shown.
build_everything "${ci_cmake_options[@]}" > /dev/null

root_pattern=$(printf '%s' "$project_root" | sed 's/[][\.*^$+?(){}|]/\\&/g')
own_sources="^$root_pattern/(bench|fuzz|install|platform|tests|tools|vantrel)/"
# The findings only, without colours: not each file's command line, nor the count of warnings
# in the libraries' headers that the header filter leaves out.
run-clang-tidy-14 -p "$build_dir" -j "$(nproc)" -quiet -header-filter="$own_sources" "$own_sources" 2>&1 |
  sed 's/\x1b\[[0-9;]*m//g' | { grep -Ev '^clang-tidy-14 |^[0-9]+ warnings? generated\.$' || true; }
