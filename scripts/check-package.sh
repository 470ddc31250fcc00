#!/usr/bin/env bash
# After scripts/test.sh: builds the Debian package, checks it with desktop-file-validate,
# appstreamcli and lintian (no error allowed), installs it with apt-get and runs the smoke test
# of the installed program against /usr/bin/vantrel.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

cd "$build_dir"
rm -f vantrel_*.deb
cpack -G DEB
package=$(echo vantrel_*.deb)
packaged=$(mktemp -d)
trap 'rm -rf "$packaged"' EXIT
dpkg-deb -x "$package" "$packaged"
desktop-file-validate "$packaged"/usr/share/applications/*.desktop
appstreamcli validate --no-net "$packaged"/usr/share/metainfo/*.metainfo.xml
lintian --fail-on error "$package"
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --reinstall "./$package"
"$project_root/tests/support/x-server.sh" Xvfb "$project_root/tests/smoke/installed.sh" /usr
