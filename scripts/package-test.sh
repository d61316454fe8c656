#!/bin/sh
# Installs the Debian packages that scripts/package.sh put in dist/ on a fresh
# Debian root and tries them there, as a user would:
#   sh scripts/package-test.sh
# It needs root, for debootstrap and chroot. The root is Debian 12's minbase
# variant, made from a tarball of its packages kept in ~/.cache/qh3voter/, so
# that only the first run downloads them:
#   QH3_ROOT_CACHE=DIR  keep that tarball in DIR instead
#   QH3_SKIP_DEPS=1     installs no package (scripts/deps.sh)
# In the root: apt-get installs both packages and nothing but the libraries they
# name (no compiler); the programs answer --version with the packages' version;
# the man pages are there; qh3dat builds the installed sample's data file (byte
# for byte the one packaged) and, where qh3-tools carries the kit templates, the
# three kits, whose Linux program writes a form; the packaged judge program
# writes judge 10001's voting form byte for byte, and qh3tally checks the
# filled-in example form; then apt-get purge --autoremove leaves /usr and /etc as
# they were.
set -eu
cd "$(dirname "$0")/.."
source="$(pwd)"
. scripts/lib.sh
if [ "$(id -u)" -ne 0 ]; then
    echo "package-test.sh: this needs root, for debootstrap and chroot; run it as root" \
        "(sudo sh scripts/package-test.sh)" >&2
    exit 1
fi
version="$(project_version "$source")"
arch="$(dpkg --print-architecture)"
tools="qh3-tools_${version}_$arch.deb"
judge="qh3voter_${version}_$arch.deb"
for deb in "$tools" "$judge"; do
    if [ ! -f "dist/$deb" ]; then
        echo "package-test.sh: no dist/$deb; make it first with sh scripts/package.sh" >&2
        exit 1
    fi
done
sh scripts/deps.sh packaging

fresh="$(mktemp -d "${TMPDIR:-/var/tmp}/qh3-fresh-root.XXXXXX")"
trap 'rm -rf "$fresh"' EXIT
trap "exit 1" INT TERM HUP
fail() {
    echo "package-test.sh: $*" >&2
    exit 1
}
# The root's packages, by name, sorted.
packages() {
    # shellcheck disable=SC2016 # dpkg-query's field, not the shell's
    in_root dpkg-query -W -f '${Package}\n' | sort
}
# Runs a command in the root, with a clean environment.
in_root() {
    chroot "$fresh" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}

make_fresh_root "$fresh/root"
fresh="$fresh/root"
trap 'remove_fresh_root "$fresh"; rm -rf "$(dirname "$fresh")"' EXIT
# /proc as on any machine: qh3dat finds its templates from its own path there.
mount -t proc proc "$fresh/proc"

in_root sh -c 'find /usr /etc -xdev | sort' >"$fresh.files-before"
packages >"$fresh.packages-before"
mkdir "$fresh/tmp/debs"
cp "dist/$tools" "dist/$judge" "$fresh/tmp/debs/"
echo "Installing $tools and $judge with apt-get ..."
# The libraries the root lacks come from Debian's archive.
quietly in_root apt-get update
quietly in_root apt-get install -y --no-install-recommends "/tmp/debs/$tools" "/tmp/debs/$judge"
packages >"$fresh.packages-after"
# Nothing but the two, the libraries they name (toml++'s, GMime's, where the root
# has them not) and what those depend on in turn (GMime's gpgme needs gnupg): no
# compiler, no tool that nothing of theirs asks for.
named="$(for deb in "$tools" "$judge"; do dpkg-deb -f "dist/$deb" Package Depends; done |
    sed 's/^[A-Za-z-]*: //; s/([^)]*)//g; s/[,|]/ /g' | tr -s ' ' '\n' | sed '/^$/d' | sort -u)"
# shellcheck disable=SC2086 # a word a package
needed="$({
    echo "$named"
    in_root apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts \
        --no-breaks --no-replaces --no-enhances $(echo "$named" | grep -v '^qh3') |
        sed -n 's/^ *\(Pre\)\{0,1\}Depends: \([^<][^ ]*\).*/\2/p; s/^\([a-z0-9][^ ]*\)$/\1/p'
} | sed 's/:.*//' | sort -u)"
comm -13 "$fresh.packages-before" "$fresh.packages-after" >"$fresh.added"
extra="$(echo "$needed" | comm -23 "$fresh.added" - | tr '\n' ' ')"
[ -z "$extra" ] || fail "apt-get installed more than the packages and what they depend on: $extra"
if ! grep -qx qh3-tools "$fresh.added" || ! grep -qx qh3voter "$fresh.added"; then
    fail "apt-get did not install both packages"
fi
for compiler in cc c++ gcc g++ clang; do
    ! in_root sh -c "command -v $compiler" >/dev/null || fail "a compiler came along: $compiler"
done

for program in qh3dat qh3tally qh3voter; do
    in_root "$program" --version | grep -q "^$program $version\( \|\$\)" ||
        fail "$program --version does not say $version"
    page="/usr/share/man/man1/$program.1.gz"
    in_root gzip -dc "$page" | grep -q "^\.TH .*\"qh3voter $version\"" ||
        fail "no man page $page of version $version"
done
examples=/usr/share/doc/qh3-tools/examples
for file in "$examples/contest.toml" "$examples/qh3vote.txt" /usr/share/doc/qh3-tools/copyright \
    /usr/share/doc/qh3voter/copyright; do
    [ -f "$fresh$file" ] || fail "$file is not there"
done
# The three kits, where qh3-tools carries their templates (its .install names
# them), as their SHA256SUMS says, and the Linux kit's judge program run from its
# unpacked folder.
try_kits() {
    if ! grep -q '^usr/lib/qh3/kit' debian/qh3-tools.install; then
        echo "Not tried: qh3dat kit (qh3-tools carries no kit templates yet)"
        return
    fi
    quietly in_root sh -c "cd /tmp/try && qh3dat kit $examples/contest.toml -o /tmp/kits"
    # Without /proc qh3dat cannot tell its own path: it looks where it was installed.
    umount "$fresh/proc"
    quietly in_root sh -c "cd /tmp/try && qh3dat kit $examples/contest.toml -o /tmp/kits-no-proc"
    mount -t proc proc "$fresh/proc"
    cmp "$fresh/tmp/kits/SHA256SUMS" "$fresh/tmp/kits-no-proc/SHA256SUMS" ||
        fail "qh3dat kit without /proc made other kits"
    # The kits by the names qh3dat gave them: one a platform, this machine's and
    # each of cmake/toolchains/.
    kits="$(sed 's/^[0-9a-f]*  //' "$fresh/tmp/kits/SHA256SUMS")"
    [ "$(echo "$kits" | wc -l)" -eq "$(($(echo "$known_platforms" | tr ';' '\n' | wc -l) + 1))" ] ||
        fail "qh3dat kit made no kit of every platform, but: $kits"
    for kit in $kits; do
        [ -f "$fresh/tmp/kits/$kit" ] || fail "SHA256SUMS names $kit, which is not there"
    done
    in_root sh -c "cd /tmp/kits && sha256sum --quiet -c SHA256SUMS" ||
        fail "the kits are not as SHA256SUMS beside them says"
    archive="$(echo "$kits" | grep -e '-linux-x86-64\.')" || fail "no Linux kit among: $kits"
    linux="$(tar -tzf "$fresh/tmp/kits/$archive" | head -n 1)"
    linux="${linux%/}" # the kit's folder, the archive's first entry
    in_root sh -c "cd /tmp/kits && tar -xzf $archive && cd $linux &&
        printf '10001  1 ' | ./qh3voter >/dev/null 2>&1" ||
        fail "the Linux kit's qh3voter ended with status $? on judge 10001"
    cmp "$fresh/tmp/kits/$linux/10001.FRM" tests/package/10001.FRM ||
        fail "the Linux kit's form for judge 10001 is not the expected one"
}

echo "Trying the programs on the installed sample contest ..."
mkdir "$fresh/tmp/try" "$fresh/tmp/filled"
quietly in_root sh -c "cd /tmp/try && qh3dat build $examples/contest.toml -o QH3VOTER.DAT"
cmp "$fresh/tmp/try/QH3VOTER.DAT" "$fresh/usr/share/qh3voter/QH3VOTER.DAT" ||
    fail "qh3dat's data file of the installed sample is not the packaged one"
quietly in_root qh3dat check /tmp/try/QH3VOTER.DAT
in_root sh -c "cd /tmp/try && printf '10001  1 ' | qh3voter >/dev/null 2>said" ||
    fail "qh3voter ended with status $? on judge 10001: $(cat "$fresh/tmp/try/said")"
cmp "$fresh/tmp/try/10001.FRM" tests/package/10001.FRM ||
    fail "qh3voter's form for judge 10001 is not the expected one"
cp examples/forms/10001.FRM "$fresh/tmp/filled/"
said="$(in_root qh3tally check /tmp/filled/10001.FRM --data /tmp/try/QH3VOTER.DAT 2>&1)" ||
    fail "qh3tally check refused the filled-in example form: $said"
[ "$said" = "/tmp/filled/10001.FRM: 7 of 7 songs fully scored, 3 commented (no comment on\
 SALTWND.S3M, EMBERLY.XM, GLIMMER.S3M, TIDE.XM), 0 errors, 0 notes" ] ||
    fail "qh3tally check said of the filled-in example form: $said"
try_kits

echo "Purging both packages, and the libraries that came for them ..."
# What came for them goes with them, though the root's apt suggests gnupg, which
# GMime's gpgme brought: a suggestion is no reason here to keep it.
quietly in_root apt-get purge -y --autoremove -o APT::AutoRemove::SuggestsImportant=false \
    -o APT::AutoRemove::RecommendsImportant=false qh3-tools qh3voter
in_root sh -c 'find /usr /etc -xdev | sort' >"$fresh.files-after"
if ! diff "$fresh.files-before" "$fresh.files-after" >"$fresh.left"; then
    cat "$fresh.left" >&2
    fail "apt-get purge left /usr or /etc otherwise than it found them"
fi
packages | cmp -s - "$fresh.packages-before" ||
    fail "apt-get purge left other packages than before"
echo "package-test: the packages of qh3voter $version install, work and purge cleanly"
