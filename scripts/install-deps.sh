#!/usr/bin/env bash
# Installs the Debian packages (12 or 13) that building, running and testing need, and with
# --tests generates the locales the tests run the program under.
# Idempotent: packages already present are not touched, and apt is not asked
# at all when nothing is missing.
set -euo pipefail

build=(build-essential cmake ninja-build pkg-config qt6-base-dev libsdl2-dev
  libsdl2-mixer-dev libfluidsynth-dev qt6-l10n-tools libgtest-dev libgmock-dev libbenchmark-dev
  libminiupnpc-dev libnatpmp-dev libxcb1-dev libmosquitto-dev libsodium-dev libnice-dev
  libgstreamer1.0-dev libgstreamer-plugins-bad1.0-dev)
run=(timgm6mb-soundfont fonts-ipafont-gothic fonts-liberation2 qt6-translations-l10n qt6-qpa-plugins
  qt6-wayland gstreamer1.0-plugins-bad gstreamer1.0-nice)
package=(dpkg-dev lintian)
# The page: Debian's emscripten (it brings node), and a static server for the site.
web=(emscripten cmake ninja-build python3 timgm6mb-soundfont)
tests=(locales xvfb xauth x11-utils imagemagick xdotool time libx11-dev libxtst-dev libxdamage-dev dbus-daemon weston openbox
  iproute2 nftables miniupnpd-nftables mosquitto mosquitto-clients coturn clang "${package[@]}"
  "${web[@]}" chromium)

want=("${build[@]}" "${run[@]}")
[ "${1:-}" = "--tests" ] && want+=("${tests[@]}")
[ "${1:-}" = "--package" ] && want+=("${package[@]}")
[ "${1:-}" = "--web" ] && want=("${web[@]}")

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The page's synthesizer and its tests' driver come from npm: npm comes with a node from
# elsewhere, or as Debian's package.
if { [ "${1:-}" = "--tests" ] || [ "${1:-}" = "--web" ]; } && ! command -v npm >/dev/null; then
  missing+=(npm)
fi
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The tests play under these locales; a minimal system has only C.UTF-8.
if [ "${1:-}" = "--tests" ]; then
  ungenerated=()
  for l in en_US de_DE ja_JP; do
    locale -a 2>/dev/null | grep -qix "$l.utf8" || ungenerated+=("$l")
  done
  if [ ${#ungenerated[@]} -gt 0 ]; then
    for l in "${ungenerated[@]}"; do
      grep -q "^$l.UTF-8 UTF-8" /etc/locale.gen || echo "$l.UTF-8 UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
    done
    $SUDO locale-gen >/dev/null
  fi
fi
