#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need.
# Idempotent: packages already present are not touched, and apt is not asked
# at all when nothing is missing.
set -euo pipefail

build=(build-essential cmake ninja-build pkg-config qt6-base-dev libsdl2-dev
  libsdl2-mixer-dev libfluidsynth-dev qt6-l10n-tools libgtest-dev libgmock-dev libbenchmark-dev
  libminiupnpc-dev libnatpmp-dev)
run=(timgm6mb-soundfont fonts-ipafont-gothic fonts-liberation2 qt6-translations-l10n qt6-qpa-plugins
  qt6-wayland)
package=(dpkg-dev lintian)
tests=(xvfb xauth x11-utils imagemagick xdotool time libx11-dev libxtst-dev libxdamage-dev dbus-daemon weston
  iproute2 nftables miniupnpd-nftables "${package[@]}")

want=("${build[@]}" "${run[@]}")
[ "${1:-}" = "--tests" ] && want+=("${tests[@]}")
[ "${1:-}" = "--package" ] && want+=("${package[@]}")

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
