#!/bin/sh
# Runs the README's two set-up commands as a new user of a fresh Debian machine
# would, so that a program the tests run but no set of scripts/deps.sh installs
# is found:
#   sudo sh scripts/fresh-machine-test.sh
# The machine is a fresh Debian 12 root (debootstrap's minbase variant, made as
# scripts/package-test.sh makes its own, QH3_ROOT_CACHE as there) with sudo
# added, where a user of its own, with a home folder of mode 700, has a clone of
# this checkout's last commit. There, as that user, sh scripts/try.sh starts the
# program on the sample contest with a judge's keys piped in, and must write
# the form; then sh scripts/test.sh must pass. Every package the tests need is
# installed in the root: it takes half an hour or more, and it needs root
# (debootstrap, chroot and the root's mounts of /proc, /sys and /dev).
#   QH3_TEST_ENV="VAR=VALUE ..."  more environment for both commands, such as
#                                 QH3_PLATFORMS= or QH3_SKIP_LABELS=browser
set -eu
cd "$(dirname "$0")/.."
source="$(pwd)"
. scripts/lib.sh
fail() {
    echo "fresh-machine-test.sh: $*" >&2
    exit 1
}
[ "$(id -u)" -eq 0 ] || fail "this needs root, for debootstrap, chroot and mounts; run it as root" \
    "(sudo sh scripts/fresh-machine-test.sh)"
sh scripts/deps.sh packaging
command -v git >/dev/null || fail "git is needed, to clone the checkout"

work="$(mktemp -d "${TMPDIR:-/var/tmp}/qh3-fresh-machine.XXXXXX")"
root="$work/root"
trap 'remove_fresh_root "$root"; rm -rf "$work"' EXIT
trap "exit 1" INT TERM HUP
make_fresh_root "$root"
mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --rbind /dev "$root/dev"
mount --make-rslave "$root/dev"

in_root() {
    chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
        DEBIAN_FRONTEND=noninteractive "$@"
}
echo "Adding sudo and a user, coordinator, whose home folder has mode 700 ..."
quietly in_root apt-get update
quietly in_root apt-get install -y --no-install-recommends sudo
in_root useradd -m -s /bin/sh coordinator
chmod 700 "$root/home/coordinator"
echo "coordinator ALL=(ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/coordinator"
chmod 440 "$root/etc/sudoers.d/coordinator"
git clone -q "$source" "$root/home/coordinator/qh3voter"
in_root chown -R coordinator:coordinator /home/coordinator/qh3voter

# As the user, in the clone, with a plain environment.
as_user() {
    # shellcheck disable=SC2086 # QH3_TEST_ENV's words are assignments
    chroot --userspec=coordinator:coordinator "$root" env -i HOME=/home/coordinator \
        USER=coordinator LOGNAME=coordinator SHELL=/bin/sh PATH=/usr/local/bin:/usr/bin:/bin \
        LANG=C.UTF-8 ${QH3_TEST_ENV:-} sh -c "cd ~/qh3voter && $1"
}
started=$(date +%s)
echo "==== sh scripts/try.sh, keys 10001, then 1 ..."
status=0
said="$(as_user "printf '\n10001  1 ' | sh scripts/try.sh" 2>&1)" || status=$?
folder="$(echo "$said" | sed -n 's/^qh3voter ended with status 0; its folder: //p')"
if [ "$status" -ne 0 ] || [ -z "$folder" ] || [ ! -f "$root$folder/10001.FRM" ]; then
    echo "$said" >&2
    fail "sh scripts/try.sh ended with status $status and wrote no form for judge 10001"
fi
echo "try.sh wrote $folder/10001.FRM ($(($(date +%s) - started)) s in)"
echo "==== sh scripts/test.sh ..."
as_user "sh scripts/test.sh" || fail "sh scripts/test.sh failed on the fresh machine"
echo "fresh-machine-test: both commands of the README passed on a fresh Debian 12" \
    "($(($(date +%s) - started)) s)"
