#!/bin/sh
# Makes the judge kits for a contest description, and the coordinator's own tools:
#   sh scripts/judge-kit.sh CONTEST.toml [-o DIR] [OPTION ...]
# The kits go into DIR, by default a folder kits/ beside the description; the
# other options are more options of `qh3dat kit` for the kit's data file, such as
# --songs DIR. A relative path is taken from where the script is run. The kit
# (qh3voter with the contest's settings, qh3tally, QH3VOTER.DAT, the examples file
# and JUDGES.TXT) is made for each platform: the kits it names at the end with
# their sizes, the linux-x86-64 and linux-arm64 ones as .tar.gz, the windows-x86-64
# one as .zip; hand each judge the one for their computer, and SHA256SUMS beside
# them, their checksums. It builds the judge's programs once, as templates for
# every contest, in build-kit/, with this machine's qh3dat and qh3tally, which it
# names last: qh3dat makes the kits, writing the contest's settings into copies of
# the templates, and both are the coordinator's for the rest of the contest.
#   QH3_KIT_BUILD=DIR  build in DIR instead; a folder configured before keeps its
#                      build type and its other settings
#   QH3_PLATFORMS="linux-arm64"  the kits of these platforms besides linux-x86-64's
#                      (default: linux-arm64;windows-x86-64; empty: that one alone)
#   QH3_JOBS=N         N compile jobs at once (default: the processors)
#   QH3_SKIP_DEPS=1    install no package (scripts/deps.sh)
set -eu
usage="usage: sh scripts/judge-kit.sh CONTEST.toml [-o DIR] [qh3dat kit option ...]"
if [ $# -lt 1 ] || [ "$1" = -h ] || [ "$1" = --help ]; then
    echo "$usage" >&2
    exit 2
fi
source="$1"
shift
out="$(dirname "$source")/kits"
# The options but -o, kept as given, in "$@".
count=$#
while [ "$count" -gt 0 ]; do
    option="$1"
    shift
    count=$((count - 1))
    case "$option" in
    -o | --output)
        if [ "$count" -eq 0 ]; then
            echo "judge-kit.sh: $option needs a folder" >&2
            exit 2
        fi
        out="$1"
        shift
        count=$((count - 1))
        ;;
    -o?* | --output=*)
        out="${option#-o}"
        out="${out#--output=}"
        ;;
    --platform | --platform=*)
        echo "judge-kit.sh: the kits are made for each platform built; $option is not needed (QH3_PLATFORMS chooses)" >&2
        exit 2
        ;;
    *) set -- "$@" "$option" ;;
    esac
done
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
project_dir="$root"
. "$root/scripts/lib.sh"
# shellcheck disable=SC2086 # no set at all where no other platform is built
sh "$root/scripts/deps.sh" build $platform_deps
echo "Building the judge kit for $source ..."
# The templates carry the sample's settings until qh3dat writes a contest's in.
# shellcheck disable=SC2086
quietly cmake -S "$root" -B "$build" $fresh -DQH3_CONTEST="$root/examples/contest.toml" \
    -DQH3_CONTEST_OPTIONS= -DQH3_PLATFORMS="$platforms"
kit_platforms=linux-x86-64
targets="qh3dat qh3tally qh3voter_kit qh3tally_kit"
for platform in $(echo "$platforms" | tr ';' ' '); do
    kit_platforms="$kit_platforms,$platform"
    targets="$targets qh3_platform_$platform"
done
# shellcheck disable=SC2086
quietly cmake --build "$build" -j "$jobs" --target $targets
# qh3dat's own word on the description, alone: a refusal is not lost in a build log,
# and a warning is worth seeing.
said="$(mktemp)"
trap 'rm -f "$said"' EXIT
if ! "$build/tools/qh3dat/qh3dat" kit "$source" -o "$out" --platform "$kit_platforms" \
    --templates "$build/kit/templates" "$@" >"$said"; then
    echo "The description was refused: nothing was made." >&2
    exit 1
fi
# The kits with their sizes, then the file of their checksums beside them.
sed -n -e 's/^wrote \(.*\/SHA256SUMS\) ([0-9]* bytes*)$/The checksums: \1/p' -e t \
    -e 's/^wrote \(.*\) (\([0-9]*\) bytes*)$/The kit: \1 (\2 bytes)/p' "$said"
echo "The coordinator's qh3dat: $build/tools/qh3dat/qh3dat"
echo "The coordinator's qh3tally: $build/tools/qh3tally/qh3tally"
