#!/usr/bin/env bash
# clang-tidy with the checks of .clang-tidy over the project's own sources, as build/ compiles
# them (after scripts/test.sh, nothing is left to build), one file per processor at a time.
# Fails on any finding.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing_packages "${tidy_packages[@]}"
# Builds what is not built yet: the files that include generated sources (moc) need them.
build_everything "${ci_cmake_options[@]}"

root_pattern=$(printf '%s' "$project_root" | sed 's/[][\.*^$+?(){}|]/\\&/g')
own_sources="^$root_pattern/(bench|fuzz|install|platform|tests|tools|vantrel)/"
run-clang-tidy-14 -p "$build_dir" -j "$(nproc)" -quiet -header-filter="$own_sources" "$own_sources"
