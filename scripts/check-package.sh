#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# After scripts/test.sh: builds the Debian package as Debian builds its packages (the flags of
# dpkg-buildflags, hardening included, and only the programs) in build-package/, checks it with
# desktop-file-validate, appstreamcli and lintian (no error, none of the tags below), installs it
# with apt-get, runs the smoke test of the installed program against /usr/bin/vantrel, and purges
# the package again unless it was installed before.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# Tags of a package that a Debian packager would send back.
refused_tags=(hardening-no-bindnow hardening-no-fortify-functions hardening-no-relro
              maintscript-calls-ldconfig)

check_package() {
  local package=$1 packaged report
  packaged=$(mktemp -d)
  dpkg-deb -x "$package" "$packaged"
  desktop-file-validate "$packaged"/usr/share/applications/*.desktop
  appstreamcli validate --no-net --pedantic "$packaged"/usr/share/metainfo/*.metainfo.xml
  rm -rf "$packaged"
  report=$(lintian --fail-on error -I "$package") || { echo "$report"; return 1; }
  echo "$report"
  for tag in "${refused_tags[@]}"; do
    if grep -q ": $tag" <<<"$report"; then echo "FAIL: lintian reports $tag"; return 1; fi
  done
}

installed_before=$(dpkg-query -W -f='${Status}' vantrel 2>/dev/null | grep -c "ok installed" || true)
remove_package() {
  if [ "$installed_before" -eq 0 ]; then
    as_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq vantrel
  fi
}

package=$(build_debian_package)
check_package "$package"
trap remove_package EXIT
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --reinstall "$package"
"$project_root/tests/support/x-server.sh" Xvfb "$project_root/tests/smoke/installed.sh" /usr
remove_package
trap - EXIT
if [ "$installed_before" -eq 0 ] && [ -e /usr/libexec/vantrel ]; then
  echo "FAIL: the purged package left /usr/libexec/vantrel"; exit 1
fi
echo "The package $package passes its checks."
