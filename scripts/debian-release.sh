#!/usr/bin/env bash
# Runs the README's test command on another Debian release, in a minimal chroot made with
# debootstrap from Debian's archive, from a fresh clone of this tree's committed HEAD; then
# builds the Debian package there, installs it with apt and starts it under Xvfb with an unset
# locale (and SDL's silent audio driver: a chroot has no sound device), which must print
# nothing.
#
#   bash scripts/debian-release.sh trixie          # or bookworm
#   bash scripts/debian-release.sh trixie -- CMD   # run CMD in the clone instead
#
# Root only (debootstrap, chroot, mounts). The bare system is cached as a tarball in
# $QUENDLE2_CHROOT_CACHE (default /var/cache/quendle2-chroot), and so are the packages apt
# downloads into it; each run unpacks a new root and removes it when it ends, pass or fail.
# KEEP=1 keeps a failed run's root (unmounted) for a look.
set -euo pipefail
release="${1:?usage: debian-release.sh RELEASE [-- COMMAND...]}"
shift
command=(bash scripts/test.sh)
if [ "${1:-}" = "--" ]; then
  shift
  command=("$@")
fi
[ "$(id -u)" -eq 0 ] || { echo "debian-release.sh: run as root (debootstrap, chroot, mounts)"; exit 2; }
src=$(cd "$(dirname "$0")/.." && pwd)
cache="${QUENDLE2_CHROOT_CACHE:-/var/cache/quendle2-chroot}"
mirror="${QUENDLE2_MIRROR:-http://deb.debian.org/debian}"
mkdir -p "$cache/$release-apt"
# One run at a time per cache: apt locks the download cache the runs share.
exec 9>"$cache/$release.lock"
flock -n 9 || { echo "debian-release.sh: another run uses $cache (or set QUENDLE2_CHROOT_CACHE)"; exit 2; }
for tool in debootstrap git; do
  command -v "$tool" >/dev/null || apt-get install -y -qq --no-install-recommends "$tool"
done

if [ ! -s "$cache/$release.tar" ]; then
  echo "== debootstrap $release (once; cached in $cache/$release.tar)"
  bare=$(mktemp -d /var/tmp/q2-bare.XXXXXX)
  chmod 755 "$bare"
  debootstrap --variant=minbase --include=ca-certificates,git "$release" "$bare" "$mirror" \
    >"$cache/$release.debootstrap.log" 2>&1 ||
    { tail -20 "$cache/$release.debootstrap.log"; rm -rf --one-file-system "$bare"; exit 1; }
  tar -C "$bare" -cf "$cache/$release.tar.part" .
  mv "$cache/$release.tar.part" "$cache/$release.tar"
  rm -rf --one-file-system "$bare"
fi

root=$(mktemp -d /var/tmp/q2-$release.XXXXXX)
mounted=()
mount_in() { # mount arguments...; the last is the target
  mount "$@"
  mounted=("${@: -1}" "${mounted[@]}")
}
finish() {
  local r=$? m
  set +e
  # Namespaces a test left behind hold their mounts under /run: their processes go first.
  for m in "${mounted[@]}"; do
    umount -R "$m" 2>/dev/null || umount -R -l "$m"
  done
  # Never remove while anything is still mounted inside: that would reach the host's /dev.
  if findmnt -rn -o TARGET | grep -q "^$root"; then
    echo "debian-release.sh: $root is still mounted; left as it is"
  elif [ "${KEEP:-0}" = 1 ] && [ $r -ne 0 ]; then
    echo "debian-release.sh: kept $root"
  else
    rm -rf --one-file-system "$root"
  fi
  exit $r
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
tar -C "$root" -xf "$cache/$release.tar"
chmod 755 "$root" # a system's / is readable by all: its daemons drop to users of their own

# / a mount point of its own (network namespaces remount it), the kernel's file systems, a
# fresh /run and /tmp, and apt's download cache kept between runs.
mount_in --bind "$root" "$root"
mount_in -t proc proc "$root/proc"
mount_in -t sysfs sysfs "$root/sys"
mount_in --bind /dev "$root/dev"
mount_in -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
mount_in -t tmpfs tmpfs "$root/dev/shm"
mount_in -t tmpfs tmpfs "$root/run"
mount_in -t tmpfs tmpfs "$root/tmp"
mount_in --bind "$cache/$release-apt" "$root/var/cache/apt/archives"
cp /etc/resolv.conf "$root/etc/resolv.conf"
git clone -q --no-local "$src" "$root/root/quendle2"

in_root() { # what a fresh login would have: no locale, a plain PATH
  chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c "cd /root/quendle2 && $1"
}

echo "== $release: ${command[*]}"
t0=$(date +%s)
if [ "${command[*]}" = "bash scripts/test.sh" ]; then
  # What the tests need is installed with the network; the tests then run in a network
  # namespace of their own (loopback only), so that their X servers' abstract sockets and
  # ports cannot meet the host's (a test running there at the same time).
  in_root 'bash scripts/install-deps.sh --tests'
  in_root 'unshare --net -- bash -c "ip link set lo up && bash scripts/test.sh"'
else
  in_root "$(printf '%q ' "${command[@]}")"
fi
echo "== $release: passed in $(($(date +%s) - t0)) s"

if [ "${command[*]}" = "bash scripts/test.sh" ]; then
  echo "== $release: the package, installed with apt and started"
  in_root 'deb=$(bash scripts/package.sh 2>/tmp/package.log) || { tail -20 /tmp/package.log; exit 1; }
    apt-get install -y -qq "$deb" >/tmp/apt.log 2>&1 || { tail -20 /tmp/apt.log; exit 1; }
    echo "installed: $(dpkg-query -W quendle2)"
    # (A chroot has no sound device: the silent driver, as the tests use it.)
    SDL_AUDIODRIVER=dummy xvfb-run -a timeout -s TERM 5 /usr/games/quendle2 >/tmp/out 2>&1 || [ $? -eq 124 ]
    apt-get remove -y -qq quendle2 >/dev/null 2>&1
    if [ -s /tmp/out ]; then echo "the installed program said:"; cat /tmp/out; exit 1; fi
    echo "the installed program started under Xvfb and said nothing"'
fi
