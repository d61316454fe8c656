# shellcheck shell=sh
# Sourced by the scripts (". scripts/lib.sh"), not run.

# Compile jobs at once: QH3_JOBS, or the processors this may run on.
# shellcheck disable=SC2034
jobs="${QH3_JOBS:-$(nproc)}"

# The other platforms the judge's programs are built for (cmake's QH3_PLATFORMS):
# QH3_PLATFORMS, empty for none, or every one there is a toolchain file for in
# cmake/toolchains/ (of $project_dir where a script run from anywhere sets it,
# else of here).
# shellcheck disable=SC2034
known_platforms="$(for file in "${project_dir:-.}"/cmake/toolchains/*.cmake; do
    basename "$file" .cmake
done | tr '\n' ';' | sed 's/;$//')"
# shellcheck disable=SC2034
platforms="${QH3_PLATFORMS-$known_platforms}"
# The package sets of scripts/deps.sh those builds and their tests need.
# shellcheck disable=SC2034
platform_deps="${platforms:+platforms}"

# Runs a command with its output held back: shown, on standard error, only where
# the command fails, and then the script ends.
quietly() {
    quietly_log="$(mktemp)"
    quietly_status=0
    "$@" >"$quietly_log" 2>&1 || quietly_status=$?
    [ "$quietly_status" -eq 0 ] || cat "$quietly_log" >&2
    rm -f "$quietly_log"
    [ "$quietly_status" -eq 0 ] || exit 1
}

# The project's version, x.y.z, from the project() line of the top CMakeLists.txt
# (the one version that --version, the man pages and the packages carry).
project_version() {
    sed -n 's/^project(qh3voter VERSION \([0-9][0-9.]*\)[ )].*/\1/p' "$1/CMakeLists.txt"
}

# Makes a fresh Debian 12 root at $1 (debootstrap's minbase variant, this
# machine's architecture), from a tarball of its packages kept in
# QH3_ROOT_CACHE (default ~/.cache/qh3voter/), which only the first run
# downloads. Needs root. The root is bound on itself, so that
# remove_fresh_root lets go of whatever was mounted in it with one umount.
make_fresh_root() {
    root_arch="$(dpkg --print-architecture)"
    root_cache="${QH3_ROOT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/qh3voter}"
    root_tarball="$root_cache/debootstrap-bookworm-minbase-$root_arch.tar.gz"
    if [ ! -f "$root_tarball" ]; then
        echo "Downloading Debian 12's minbase packages once, into $root_tarball ..."
        mkdir -p "$root_cache" "$1.download"
        quietly debootstrap --variant=minbase --arch="$root_arch" \
            --make-tarball="$root_tarball.part" bookworm "$1.download"
        mv "$root_tarball.part" "$root_tarball"
        rm -rf "$1.download"
    fi
    echo "Making a fresh Debian 12 root (minbase) ..."
    quietly debootstrap --variant=minbase --arch="$root_arch" --unpack-tarball="$root_tarball" \
        bookworm "$1"
    # Private, so that nothing mounted in it or let go there reaches this
    # machine's own mounts, where / is shared (as systemd makes it).
    mount --bind "$1" "$1"
    mount --make-private "$1"
}

# Removes a root that make_fresh_root made: everything mounted in it first, and
# never a file of another file system, should one still be mounted there.
remove_fresh_root() {
    [ -d "$1" ] || return 0
    umount -R "$1" 2>/dev/null || umount -R -l "$1" 2>/dev/null || true
    rm -rf --one-file-system "$1"
}
