#!/bin/sh
# scripts/judge-kit.sh run as a coordinator runs it, from a folder of their own: the
# options reach the kit's data file, with a relative path taken from that folder,
# and a changed song file reaches it too, in another platform's kit as well;
# the kit it names, with its size, is the one it just made, in kits/ beside the
# description or in the folder -o names; it names the coordinator's qh3dat and
# qh3tally, which it built; a refused description shows qh3dat's messages alone,
# makes nothing and leaves the earlier kit as it was.
# The script builds in a folder of the test's own, kept from run to run and built
# without optimising (no kit of it leaves the test), so that only a first run pays
# for a whole build; it installs no package. That folder makes linux-x86-64's kit
# alone: the other platforms' kits are those of the build under test (MAIN, with
# its contest, its options and its platforms), which the script is run on last,
# as on a folder configured before, so that their programs are not built twice.
#   judge_kit_script_test.sh SOURCE BUILD MAIN "PLATFORM ..." CONTEST [OPTION ...]
set -eu
source="$1"
build="$2"
main="$3"
main_platforms="$(echo "$4" | tr ' ' ';')"
main_contest="$5"
shift 5
main_options="$*"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=None -DQH3_TESTS=OFF >/dev/null
export QH3_KIT_BUILD="$build" QH3_SKIP_DEPS=1 QH3_JOBS=2 QH3_PLATFORMS=""
main_kit() {
    QH3_KIT_BUILD="$main" QH3_PLATFORMS="$main_platforms" kit "$@"
}
cd "$dir"
# The sample with its first song's length left out, that song in songs/, and the
# sample as it is, under the names a and b.
cp -R "$source/examples" contest
song="$(awk -F'"' '/^file = /{ print $2; exit }' contest/contest.toml)"
sed '0,/^length = /{/^length = /d}' contest/contest.toml >contest/a.toml
cp contest/contest.toml contest/b.toml
mkdir songs
head -c 4321 /dev/zero >"songs/$song"

# `text` as an extended regular expression that matches it alone.
ere() {
    printf '%s' "$1" | sed 's/[][\.*^$+?(){}|]/\\&/g'
}
# Runs the script with these arguments (the description first); its exit status
# must be `status`. What it printed is left in `said`, without qh3dat's warnings on
# the description.
kit() {
    status="$1"
    shift
    set +e
    sh "$source/scripts/judge-kit.sh" "$@" >all 2>&1
    got=$?
    set -e
    grep -v -E "^$(ere "$1"):[0-9]+: warning: " all >said || true
    if [ "$got" -ne "$status" ]; then
        echo "judge-kit.sh $*: exit status $got, not $status:"
        cat all
        exit 1
    fi
}
# `said` must be lines that these extended regular expressions match, one each.
lines_are() {
    printf '%s\n' "$@" >expected
    if [ "$(wc -l <said)" -ne $# ] || ! paste -d '\n' expected said | awk '
            NR % 2 == 1 { pattern = "^" $0 "$"; next }
            $0 !~ pattern { print "line " NR / 2 ": " $0; bad = 1 }
            END { exit bad }'; then
        echo "judge-kit.sh said:"
        cat all
        exit 1
    fi
}
building="Building the judge kit for contest"
kits="contest/kits/qh3-judge-kit"
sums="The checksums: contest/kits/SHA256SUMS"
size=" \([0-9]+ bytes\)"
tools="The coordinator's qh3dat: $(ere "$build")/tools/qh3dat/qh3dat"
tools2="The coordinator's qh3tally: $(ere "$build")/tools/qh3tally/qh3tally"
# Each tool it names runs, and the kit named is as large as it says.
tools_run() {
    for tool in $(sed -n "s/^The coordinator's [a-z0-9]*: //p" said); do
        "$tool" --version >/dev/null || { echo "$tool does not run" && exit 1; }
    done
    sed -n 's/^The kit: \(.*\) (\([0-9]*\) bytes)$/\1 \2/p' said | while read -r made bytes; do
        [ "$(wc -c <"$made")" -eq "$bytes" ] || { echo "$made is not $bytes bytes" && exit 1; }
    done
}

kit 0 contest/a.toml --songs songs
lines_are "$building/a\.toml \.\.\." "The kit: $kits-a-linux-x86-64\.tar\.gz$size" "$sums" \
    "$tools" "$tools2"
tools_run
# The song's length in the data file DATA is LENGTH.
data_length_is() {
    "$build/tools/qh3dat/qh3dat" dump "$1" >dump
    if ! grep -A 1 -x "file = \"$song\"" dump | grep -q -x "length = $2"; then
        echo "$1: $song is not of length $2:"
        grep -A 1 -x "file = \"$song\"" dump
        exit 1
    fi
}
# The song's length in a's kit is `length`.
length_is() {
    rm -rf a
    mkdir a
    tar xzf contest/kits/qh3-judge-kit-a-linux-x86-64.tar.gz -C a
    data_length_is a/qh3-judge-kit-a-linux-x86-64/QH3VOTER.DAT "$1"
}
# Runs a command with its output shown only where it fails.
step() {
    if ! "$@" >log 2>&1; then
        echo "$* failed:"
        cat log
        exit 1
    fi
}
length_is 4321
# The song file changed, the description did not: the kit follows the file.
head -c 5000 /dev/zero >"songs/$song"
kit 0 contest/a.toml --songs songs
length_is 5000
cp contest/kits/qh3-judge-kit-a-linux-x86-64.tar.gz a/kit

# Into the folder -o names, made where it is missing.
kit 0 contest/b.toml -o out/b
lines_are "$building/b\.toml \.\.\." "The kit: out/b/qh3-judge-kit-b-linux-x86-64\.tar\.gz$size" \
    "The checksums: out/b/SHA256SUMS" "$tools" "$tools2"
tools_run
[ ! -e contest/kits/qh3-judge-kit-b-linux-x86-64.tar.gz ] || { echo "b's kit went beside it" && exit 1; }
kit 2 contest/b.toml -o
lines_are "judge-kit\.sh: -o needs a folder"

kit 1 contest/a.toml
song="$(ere "$song")"
lines_are "$building/a\.toml \.\.\." \
    "contest/a\.toml:[0-9]+: song 1 \($song\): no length; give length = BYTES, or build with\
 --songs DIR to take its size from $song" \
    "contest/a\.toml: nothing written" \
    "The description was refused: nothing was made\."
cmp contest/kits/qh3-judge-kit-a-linux-x86-64.tar.gz a/kit

# Every platform's kit, made in the folder configured before, each named.
name="$(basename "$main_contest" .toml)"
expected="every/qh3-judge-kit-$(ere "$name")"
set -- "Building the judge kit for $(ere "$main_contest") \.\.\." \
    "The kit: $expected-linux-x86-64\.tar\.gz$size"
for platform in $(echo "$main_platforms" | tr ';' ' '); do
    case "$platform" in
    windows-*) archive="qh3-judge-kit-$name-$platform.zip" ;;
    *) archive="qh3-judge-kit-$name-$platform.tar.gz" ;;
    esac
    set -- "$@" "The kit: every/$(ere "$archive")$size"
done
set -- "$@" "The checksums: every/SHA256SUMS" \
    "The coordinator's qh3dat: $(ere "$main")/tools/qh3dat/qh3dat" \
    "The coordinator's qh3tally: $(ere "$main")/tools/qh3tally/qh3tally"
# shellcheck disable=SC2086 # the build's options, one word each
main_kit 0 "$main_contest" -o every $main_options
lines_are "$@"
tools_run
# Each kit as its checksum says.
(cd every && sha256sum --quiet -c SHA256SUMS) || { echo "SHA256SUMS does not check" && exit 1; }
# The other platforms' kits take the relative --songs from here too.
main_kit 0 contest/a.toml -o every --songs songs
for made in $(sed -n 's/^The kit: \(.*\) ([0-9]* bytes)$/\1/p' said); do
    rm -rf unpacked
    mkdir unpacked
    case "$made" in
    *.zip) unzip -q "$made" -d unpacked ;;
    *) tar xzf "$made" -C unpacked ;;
    esac
    data_length_is unpacked/*/QH3VOTER.DAT 5000
    rm -f "$made"
done
echo "judge-kit.sh passed --songs on, named its kits, each platform's, and showed the refusal alone"
