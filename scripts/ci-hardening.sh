#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer (build-sanitize),
# the tests of the threaded code (CTest label `threaded`) built with ThreadSanitizer (build-tsan),
# then every fuzz target for FUZZ_SECONDS (default 60) seconds (build-fuzz). Fails on any report;
# compiler warnings are errors in all three builds.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing_packages "${every_package[@]}" "${hardening_packages[@]}"

sanitize_dir="$project_root/build-sanitize"
cmake -S "$project_root" -B "$sanitize_dir" -DVANTREL_SANITIZE=ON -DVANTREL_BUILD_BENCHMARKS=OFF "${ci_cmake_options[@]}"
cmake --build "$sanitize_dir" -j "$(nproc)"
ctest --test-dir "$sanitize_dir" --output-on-failure -j "$(nproc)" --timeout 600

threads_dir="$project_root/build-tsan"
cmake -S "$project_root" -B "$threads_dir" -DVANTREL_SANITIZE=thread -DVANTREL_BUILD_BENCHMARKS=OFF "${ci_cmake_options[@]}"
cmake --build "$threads_dir" -j "$(nproc)" --target threaded_tests
ctest --test-dir "$threads_dir" -L threaded --output-on-failure -j "$(nproc)" --timeout 600

VANTREL_WERROR=ON FUZZ_BUILD_DIR="$project_root/build-fuzz" "$project_root/scripts/fuzz.sh" "${FUZZ_SECONDS:-60}"
