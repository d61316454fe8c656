#!/bin/sh
# Makes the judge kit for a contest description:
#   sh scripts/judge-kit.sh CONTEST.toml [OPTION ...]
# The options are more options of `qh3dat build` for the kit's data file, such as
# --songs DIR; a relative path is taken from where the script is run. The kit
# (qh3voter with the contest's settings, qh3tally, QH3VOTER.DAT, the examples file
# and JUDGES.TXT) is made for each platform: the kits it names at the end, the
# linux-x86-64 and linux-arm64 ones as .tar.gz, the windows-x86-64 one as .zip;
# hand each judge the one for their computer. It builds in build-kit/:
#   QH3_KIT_BUILD=DIR  in DIR instead; a folder configured before keeps its build
#                      type and its other settings
#   QH3_PLATFORMS="linux-arm64"  the kits of these platforms besides linux-x86-64's
#                      (default: linux-arm64;windows-x86-64; empty: that one alone)
#   QH3_JOBS=N         N compile jobs at once (default: the processors)
#   QH3_SKIP_DEPS=1    install no package (scripts/deps.sh)
set -eu
usage="usage: sh scripts/judge-kit.sh CONTEST.toml [qh3dat build option ...]"
if [ $# -lt 1 ] || [ "$1" = -h ] || [ "$1" = --help ]; then
    echo "$usage" >&2
    exit 2
fi
source="$1"
shift
options=""
for option in "$@"; do
    case "$option" in
    -o | -o* | --output | --output=*)
        echo "judge-kit.sh: the kit's data file is QH3VOTER.DAT; $option is not needed" >&2
        exit 2 ;;
    *\;*)
        echo "judge-kit.sh: an option with ';' cannot be passed on to the build" >&2
        exit 2 ;;
    esac
    options="${options:+$options;}$option"
done
case "$source" in
/*) contest="$source" ;;
*) contest="$(pwd)/$source" ;;
esac
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QH3_KIT_BUILD:-$root/build-kit}"
case "$build" in
/*) ;;
*) build="$(pwd)/$build" ;;
esac
# A folder of the caller's keeps its settings; build-kit/ is always a Release build.
fresh="-DCMAKE_BUILD_TYPE=Release -DQH3_TESTS=OFF"
if [ -n "${QH3_KIT_BUILD:-}" ] && [ -f "$build/CMakeCache.txt" ]; then
    fresh=""
fi
. "$root/scripts/lib.sh"
# shellcheck disable=SC2086 # no set at all where no other platform is built
sh "$root/scripts/deps.sh" build $platform_deps
echo "Building the judge kit for $contest ..."
checked="$(mktemp -d)"
trap 'rm -rf "$checked"' EXIT
# cmake starts here, so that the relative paths among the options are taken from here.
# shellcheck disable=SC2086
quietly cmake -S "$root" -B "$build" $fresh -DQH3_CONTEST="$contest" \
    -DQH3_CONTEST_OPTIONS="$options" -DQH3_PLATFORMS="$platforms"
quietly cmake --build "$build" -j "$jobs" --target qh3dat
# qh3dat's own word on the description, alone: a refusal is not lost in a build log,
# and a warning is worth seeing.
qh3dat="$build/tools/qh3dat/qh3dat"
if ! "$qh3dat" build "$source" -o "$checked/QH3VOTER.DAT" "$@" >/dev/null 2>"$checked/said" ||
    ! "$qh3dat" settings "$source" -o "$checked/settings_block.cpp" "$@" >/dev/null 2>>"$checked/said"; then
    cat "$checked/said" >&2
    echo "The description was refused: nothing was made." >&2
    exit 1
fi
cat "$checked/said" >&2
quietly cmake --build "$build" -j "$jobs" --target judge-kit
sed -n 's/^QH3_JUDGE_KIT_ARCHIVES:INTERNAL=//p' "$build/CMakeCache.txt" | tr ';' '\n' |
    sed 's/^/The kit: /'
