#!/usr/bin/env bash
# The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer (build-sanitize),
# then every fuzz target for FUZZ_SECONDS (default 60) seconds (build-fuzz). Fails on any report.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing_packages "${hardening_packages[@]}"

sanitize_dir="$project_root/build-sanitize"
cmake -S "$project_root" -B "$sanitize_dir" -DVANTREL_SANITIZE=ON -DVANTREL_BUILD_BENCHMARKS=OFF
cmake --build "$sanitize_dir" -j "$(nproc)"
ctest --test-dir "$sanitize_dir" --output-on-failure -j "$(nproc)" --timeout 600

FUZZ_BUILD_DIR="$project_root/build-fuzz" "$project_root/scripts/fuzz.sh" "${FUZZ_SECONDS:-60}"
