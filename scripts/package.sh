#!/usr/bin/env bash
# Builds the Debian package from the sources, in a build folder of its own (a release build
# for /usr, the program in /usr/games as Debian keeps games): prints the path of
# quendle2_<version>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --package >&2
dir=${QUENDLE2_PACKAGE_BUILD:-build-package}
# Debian's hardening flags, as its own packages are built with.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
# A unity build (several sources to a compile): the same program in a third of the time.
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_UNITY_BUILD=ON \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DQUENDLE2_TESTS=OFF -DQUENDLE2_BENCH=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >&2
cmake --build "$dir" -j "$(nproc)" >&2
rm -f "$dir"/quendle2_*.deb
(cd "$dir" && umask 022 && cpack -G DEB >&2)
ls "$(cd "$dir" && pwd)"/quendle2_*.deb
