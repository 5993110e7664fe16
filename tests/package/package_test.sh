#!/usr/bin/env bash
# The Debian package: built from the sources, its control fields and files checked, lintian
# clean of errors, the unpacked program started under Xvfb from a scratch root (it finds its
# sounds and help there), then installed and removed with dpkg where that is safe to try.
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
out="$1" # a build folder of the test's own
work=$(mktemp -d)
. "$src/tests/smoke/lib.sh"

# At the lowest priority: the other tests run beside it.
deb=$(QUENDLE2_PACKAGE_BUILD="$out" nice -n 19 bash "$src/scripts/package.sh" 2>"$work/build.log") ||
  { tail -20 "$work/build.log"; fail "the package did not build"; }
version=$(sed -n 's/^project(quendle2 VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "quendle2_${version}_${arch}.deb" ] || fail "package named $(basename "$deb")"

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quendle2 ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
depends=$(field Depends)
for d in timgm6mb-soundfont fonts-ipafont-gothic qt6-translations-l10n qt6-qpa-plugins \
  libqt6widgets6 libsdl2-mixer-2.0-0 libfluidsynth3 libmosquitto1 libnice10 ca-certificates; do
  grep -q "$d" <<<"$depends" || fail "Depends lacks $d: $depends"
done
[ "$(field Recommends)" = qt6-wayland ] || fail "Recommends: $(field Recommends)"
[ "$(field Description | wc -l)" -ge 3 ] || fail "no long description"

# Files.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files"
for f in /usr/games/quendle2 /usr/share/applications/quendle2.desktop \
  /usr/share/metainfo/io.github.quendle2.Quendle2.metainfo.xml \
  /usr/share/icons/hicolor/256x256/apps/quendle2.png /usr/share/man/man6/quendle2.6.gz \
  /usr/share/doc/quendle2/copyright /usr/share/doc/quendle2/changelog.gz \
  /usr/share/quendle2/zqhelp.hlp /usr/share/quendle2/findout.mid /usr/share/quendle2/t_kjm_05.mid \
  /usr/share/quendle2/air.mid /usr/share/quendle2/pon.wav "/usr/share/quendle2/FON'.wav" \
  /usr/share/quendle2/quendle2_en.qm /usr/share/quendle2/zqhelp.en.hlp; do
  grep -qxF "$f" "$work/files" || fail "the package lacks $f"
done

# Lintian: no errors (warnings are listed).
lintian --fail-on error "$deb" >"$work/lintian" 2>&1 || { cat "$work/lintian"; fail "lintian errors"; }
grep '^[EW]:' "$work/lintian" || true

# The unpacked program, from a scratch root: its window, its help, no word about its data.
dpkg-deb -x "$deb" "$work/root"
start_xvfb
start_game "$work/out" "$work/root/usr/games/quendle2" --lang ja # whatever the locale
win=$(game_window) || fail "no window from the unpacked program"
focus "$win"
xdotool key alt+m
sleep 0.3
xdotool key F1 # a rally: its sounds are played from the data folder
sleep 1
xdotool key F6
window_titled "Quendle 2 ヘルプ" >/dev/null || fail "no help window"
end_game "$win" || fail "exit code $?"
[ ! -s "$work/out" ] || fail "the unpacked program said: $(cat "$work/out")"

# Install and remove with dpkg: as root, and only when no quendle2 package is installed.
if [ "$(id -u)" -ne 0 ]; then
  echo "package_test: not root, dpkg -i / -r not tried"
elif dpkg-query -W -f='${Status}' quendle2 2>/dev/null | grep -q installed; then
  echo "package_test: a quendle2 package is already installed, dpkg -i / -r not tried"
else
  # Whatever happens from here on, the package does not stay installed.
  trap 'dpkg -r quendle2 >/dev/null 2>&1 || true; cleanup' EXIT
  dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i failed"; }
  /usr/games/quendle2 --version | grep -qx "quendle2 $version" || fail "installed program"
  dpkg -r quendle2 >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -r failed"; }
  trap cleanup EXIT
  [ ! -e /usr/games/quendle2 ] && [ ! -e /usr/share/quendle2 ] || fail "files left after dpkg -r"
  echo "package_test: installed and removed with dpkg"
fi
echo "package_test: $(basename "$deb") built, checked and started from a scratch root"
