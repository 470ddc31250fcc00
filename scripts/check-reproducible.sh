#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from nothing with scripts/build-package.sh, without a compiler cache,
# under the umasks 022, 002 and 077, and fails unless every build gives the same .deb byte for
# byte. The last build stays in build-package/.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

export CCACHE_DISABLE=1
first=$(mktemp)
trap 'rm -f "$first"' EXIT
# Usage: build_under UMASK; prints the package's path.
build_under() {
  rm -rf "$package_build"
  (umask "$1" && "$project_root/scripts/build-package.sh")
}
cp "$(build_under 022)" "$first"
for mask in 002 077; do
  built=$(build_under "$mask")
  if ! cmp "$first" "$built"; then
    cp "$first" "$package_build/first-build.deb"
    echo "FAIL: the package built under umask $mask differs from the one built under 022 ($package_build/first-build.deb)"
    exit 1
  fi
done
echo "Every build gives the same package: $(sha256sum "$built")"
