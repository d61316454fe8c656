#!/bin/sh
# Installs the Debian packages the build and the tests need, where any is missing.
# With "clang": also Clang and its sanitizer and fuzzer runtimes, for CI's other
# builds and the fuzz targets. With "analysis": clang-tidy and cppcheck. With
# "bench": ncurses and strace, for the sign-in output benchmark.
# QH3_SKIP_DEPS=1 skips it all, for a caller (a test) that must not install.
set -eu
[ "${QH3_SKIP_DEPS:-}" = 1 ] && exit 0
packages="cmake g++ make pkg-config libgtest-dev libvterm-dev libtomlplusplus-dev libcli11-dev man-db"
# The real-terminal tests: a virtual X display, the emulators, the multiplexers, and
# xdotool to press keys (xfonts-base: xterm's default font, only recommended).
packages="$packages xvfb xfonts-base xterm rxvt-unicode tmux screen xdotool"
for extra in "$@"; do
    case "$extra" in
    clang) packages="$packages clang libclang-rt-14-dev" ;;
    analysis) packages="$packages clang-tidy cppcheck" ;;
    bench) packages="$packages libncurses-dev strace" ;;
    *) echo "deps.sh: unknown set '$extra'" >&2; exit 2 ;;
    esac
done
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
$sudo apt-get update -qq
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing
