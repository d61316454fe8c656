#!/bin/sh
# Builds the Debian packages with Debian's own tools and checks them with lintian:
#   sh scripts/package.sh
# dist/ gets qh3-tools_<version>_amd64.deb (qh3dat, qh3tally, the kit templates,
# the sample contest),
# qh3voter_<version>_amd64.deb (the judge program for the sample contest), their
# debug symbols' packages, the .buildinfo and the .changes. The build runs on a
# copy of the tree's files as they stand (those git knows of, changed or not) in
# build-deb/, so that the tree is left as it was. It ends with status 1 when the
# version of debian/changelog is not the CMake project's, when the build fails,
# or when lintian reports an error or a warning.
#   QH3_JOBS=N        N compile jobs at once (default: the processors)
#   QH3_WERROR=ON     warnings are errors (CI does this)
#   QH3_SKIP_DEPS=1   installs no package (scripts/deps.sh)
set -eu
cd "$(dirname "$0")/.."
root="$(pwd)"
. scripts/lib.sh
sh scripts/deps.sh packaging platforms

# One version: the CMake project's, which --version and the man pages carry.
version="$(project_version "$root")"
if [ -z "$version" ]; then
    echo "package.sh: no 'project(qh3voter VERSION x.y.z ...)' in CMakeLists.txt" >&2
    exit 1
fi
logged="$(dpkg-parsechangelog -l debian/changelog -S Version)"
if [ "$logged" != "$version" ]; then
    echo "package.sh: debian/changelog's version is $logged, the CMake project's $version;" \
        "add an entry for $version at its head (dch -v $version)" >&2
    exit 1
fi

work="$root/build-deb"
source="$work/qh3voter-$version"
rm -rf "$work"
mkdir -p "$source" "$root/dist"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files --cached --others --exclude-standard | while IFS= read -r file; do
        [ -e "$file" ] && printf '%s\n' "$file"
    done | tar -cf - -T - | tar -xf - -C "$source"
else
    tar -cf - --exclude=./.git --exclude='./build*' --exclude=./dist . | tar -xf - -C "$source"
fi

echo "Building the packages of qh3voter $version in build-deb/ ..."
log="$work/build.log"
if ! (cd "$source" && QH3_WERROR="${QH3_WERROR:-OFF}" DEB_BUILD_OPTIONS="parallel=$jobs" \
    dpkg-buildpackage -b -us -uc) >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "package.sh: the build failed; its whole log is build-deb/build.log" >&2
    exit 1
fi
changes="qh3voter_${version}_$(dpkg-architecture -q DEB_HOST_ARCH).changes"
# The files the .changes names, and it: nothing else of the build's.
files="$(sed -n '/^Files:/,/^[^ ]/s/^ [0-9a-f]\{32\} [0-9]* [^ ]* [^ ]* //p' "$work/$changes")"
for file in $files $changes; do
    mv "$work/$file" "$root/dist/"
    echo "Made: dist/$file"
done

echo "Checking them with lintian ..."
if ! lintian --fail-on error,warning --display-info "$root/dist/$changes"; then
    echo "package.sh: lintian reports an error or a warning" >&2
    exit 1
fi
echo "lintian: no error, no warning"
