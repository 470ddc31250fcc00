#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package twice from nothing, as scripts/check-package.sh builds it, without a
# compiler cache, and fails unless both builds give the same .deb byte for byte.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

export CCACHE_DISABLE=1
first=$(mktemp)
trap 'rm -f "$first"' EXIT
rm -rf "$package_build"
cp "$(build_debian_package)" "$first"
rm -rf "$package_build"
second=$(build_debian_package)
if ! cmp "$first" "$second"; then
  cp "$first" "$package_build/first-build.deb"
  echo "FAIL: two builds of the package differ; the first is $package_build/first-build.deb"
  exit 1
fi
echo "Two builds give the same package: $(sha256sum "$second")"
