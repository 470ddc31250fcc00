#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# After scripts/test.sh: builds the Debian package with scripts/build-package.sh (as Debian builds
# its packages: the flags of dpkg-buildflags, hardening included, and only the programs) in
# build-package/, checks its files' modes and its dependencies, checks it with
# desktop-file-validate, appstreamcli and lintian (no warning, none of the tags below), installs it
# with apt-get, runs the smoke test of the installed program against /usr/bin/vantrel, and purges
# the package again unless it was installed before.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# Tags of a package that a Debian packager would send back.
refused_tags=(hardening-no-bindnow hardening-no-fortify-functions hardening-no-relro
              maintscript-calls-ldconfig)

# Whatever the builder's umask: folders 0755, files 0644 or 0755, all of them root's.
check_modes() {
  local odd
  odd=$(dpkg-deb -c "$1" |
    awk '$2 != "root/root" || $1 !~ /^(drwxr-xr-x|-rw-r--r--|-rwxr-xr-x|lrwxrwxrwx)$/')
  [ -z "$odd" ] || { echo "FAIL: files of the wrong owner or mode:"; echo "$odd"; return 1; }
}

# What no library's dependency brings: the font the windows are designed in, and qemu-img, which
# every drive in a format of QEMU's block layer needs.
check_relations() {
  local field=$1 package=$2 wanted=$3
  grep -qE "(^|, )$wanted( |,|$)" <<<"$(dpkg-deb -f "$package" "$field")" ||
    { echo "FAIL: $field does not name $wanted: $(dpkg-deb -f "$package" "$field")"; return 1; }
}

check_package() {
  local package=$1 packaged report
  check_modes "$package"
  check_relations Depends "$package" fonts-liberation
  check_relations Recommends "$package" qemu-utils
  packaged=$(mktemp -d)
  dpkg-deb -x "$package" "$packaged"
  desktop-file-validate "$packaged"/usr/share/applications/*.desktop
  appstreamcli validate --no-net --pedantic "$packaged"/usr/share/metainfo/*.metainfo.xml
  rm -rf "$packaged"
  report=$(lintian --fail-on error,warning -I "$package") || { echo "$report"; return 1; }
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

package=$("$project_root/scripts/build-package.sh")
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
