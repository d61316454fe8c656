#!/bin/sh
# Installs the Debian packages of the sets named, where any is missing:
#   sh scripts/deps.sh [SET ...]
#   build      the programs' build alone: CMake, GCC, toml++, CLI11, zlib, utf8proc
#              and GMime 3 (the mail library)
#              (every other set takes it in too)
#   tests      GoogleTest and libvterm for the test programs, man for the man pages'
#              test, file for the kits' tests
#   terminals  the real-terminal tests: a virtual X display, the emulators, the
#              multiplexers, and xdotool to press keys (xfonts-base: xterm's default
#              font, only recommended)
#   browser    the results page's tests: Chromium to render it headless, tidy to
#              check its HTML
#   clang      Clang and its sanitizer and fuzzer runtimes, for CI's other builds
#              and the fuzz targets
#   analysis   clang-tidy and cppcheck, and Python for the script that picks the
#              files
#   bench      ncurses, libvterm and strace, for the sign-in output benchmark
#   platforms  the other platforms' builds and their tests: the cross compilers for
#              64-bit Windows and ARM Linux, utf8proc for ARM Linux (Debian's arm64
#              package: arm64 is added to dpkg's architectures, and the package
#              lists updated, only where it is not there yet), wine and qemu to run
#              what they make, and zip and unzip for the Windows kit's tests
#   packaging  the Debian packages' build and its checks: debhelper, dpkg-dev,
#              fakeroot, lintian, and debootstrap for the test on a fresh root
# With no set named: tests, terminals, browser and platforms, all that the test
# suite needs.
# QH3_SKIP_DEPS=1 skips it all, for a caller (a test) that must not install.
set -eu
[ "${QH3_SKIP_DEPS:-}" = 1 ] && exit 0
[ $# -eq 0 ] && set -- tests terminals browser platforms
packages="cmake g++ make pkg-config libtomlplusplus-dev libcli11-dev zlib1g-dev libutf8proc-dev"
packages="$packages libgmime-3.0-dev"
foreign=""
for set in "$@"; do
    case "$set" in
    build) ;;
    tests) packages="$packages libgtest-dev libvterm-dev man-db file" ;;
    terminals) packages="$packages xvfb xfonts-base xterm rxvt-unicode tmux screen xdotool" ;;
    browser) packages="$packages chromium tidy" ;;
    clang) packages="$packages clang libclang-rt-14-dev" ;;
    analysis) packages="$packages clang-tidy cppcheck python3" ;;
    bench) packages="$packages libncurses-dev libvterm-dev strace" ;;
    platforms)
        packages="$packages g++-mingw-w64-x86-64-posix g++-aarch64-linux-gnu qemu-user-static"
        packages="$packages wine wine64 zip unzip libutf8proc-dev:arm64"
        foreign=arm64
        ;;
    packaging) packages="$packages debhelper dpkg-dev fakeroot lintian debootstrap" ;;
    *)
        echo "deps.sh: unknown set '$set'; the sets are: build tests terminals browser clang analysis bench platforms packaging" >&2
        exit 2
        ;;
    esac
done
missing=""
for p in $packages; do
    case " $missing " in *" $p "*) continue ;; esac
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
if [ -n "$foreign" ] && ! dpkg --print-foreign-architectures | grep -qx "$foreign"; then
    $sudo dpkg --add-architecture "$foreign"
fi
$sudo apt-get update -qq
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing
