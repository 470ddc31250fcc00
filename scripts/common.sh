# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by start.sh and test.sh: installs what is missing, then builds.
set -euo pipefail

project_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir="$project_root/build"
# test.sh's report of each test, read by unprivileged-tests.sh.
test_report="$build_dir/test-report.xml"

# What building the programs needs: scripts/build-package.sh and both commands. The artwork is
# drawn in Liberation Sans and Serif at build time.
build_packages=(
  g++ cmake make pkg-config
  qt6-base-dev libxcb1-dev libimagequant-dev libisal-dev libpng-dev librsvg2-dev zlib1g-dev libwebp-dev libmspack-dev mscompress
  fonts-liberation
)
# What making the Debian package needs besides.
package_packages=(dpkg-dev file)
# What running needs besides (scripts/start.sh): what the package depends on and recommends, and
# the virtual X server, window manager and screenshot of a start without a display.
run_packages=(
  qt6-qpa-plugins qt6-image-formats-plugins xdg-utils mtools qemu-system-common qemu-utils fuse3
  xvfb xauth openbox xdotool imagemagick
)
# What the tests need besides (scripts/test.sh), the package's checks among them.
test_packages=(
  python3 dosfstools qemu-system-x86 libgtest-dev libgmock-dev libbenchmark-dev libx11-dev
  x11-utils librsvg2-bin desktop-file-utils libglib2.0-bin shared-mime-info groff-base
  "${package_packages[@]}" lintian appstream clang-format
)
every_package=("${build_packages[@]}" "${run_packages[@]}" "${test_packages[@]}")

# What ci-hardening.sh needs besides: clang with libFuzzer and the sanitizer runtimes.
hardening_packages=(clang-14 libfuzzer-14-dev libclang-rt-14-dev)
# What clang-tidy.sh needs besides.
tidy_packages=(clang-tidy-14)

# CI's own builds take every compiler warning for an error. The two commands share build/ and
# configure it alike, so that neither builds again what the other built: VANTREL_WERROR=ON in
# the environment (as CI sets it) makes warnings errors there too.
ci_cmake_options=(-DVANTREL_WERROR=ON)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs what is missing of the packages named as arguments, telling it on standard error.
install_missing_packages() {
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  {
    echo "Installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  } >&2
}

# Options for cmake's configure step, if any, as arguments.
build_everything() {
  cmake -S "$project_root" -B "$build_dir" ${VANTREL_WERROR:+"-DVANTREL_WERROR=$VANTREL_WERROR"} "$@"
  cmake --build "$build_dir" -j "$(nproc)"
}

# The Debian package as Debian builds its packages: the flags of dpkg-buildflags, hardening
# included, and only the programs, in build-package/. Prints the package's path.
package_build="$project_root/build-package"
build_debian_package() {
  (
    # As dpkg-buildpackage does: cpack gives the .deb's members the modes that its own files got.
    umask 022
    # The flags name the source folder as ".", so the package does not depend on where it is built.
    cd "$project_root"
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    local cxxflags ldflags
    cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
    ldflags=$(dpkg-buildflags --get LDFLAGS)
    cmake -S "$project_root" -B "$package_build" -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF \
      -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
      -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" >&2
    # As dpkg-buildpackage does: the date of the changelog's entry for the build's timestamps
    # (the ones that rcc puts into the resources, and the package's files).
    SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$package_build/packaging/generated/changelog" -S Timestamp)
    export SOURCE_DATE_EPOCH
    cmake --build "$package_build" -j "$(nproc)" >&2
    cd "$package_build"
    rm -f vantrel_*.deb
    cpack -G DEB >&2
  )
  local built=("$package_build"/vantrel_*.deb)
  echo "${built[0]}"
}
